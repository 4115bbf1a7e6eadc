#include "support/db_fixture.h"

TEST(Placeholder, Nothing) {}
