// Compiled into each test program: the name of its own scratch schema.
namespace testsupport {
extern const char* const kScratchSchema;
const char* const kScratchSchema = ORVAN_TEST_SCHEMA;
} // namespace testsupport
