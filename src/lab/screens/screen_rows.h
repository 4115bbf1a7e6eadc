#pragma once

#include "common/console/console.h"

namespace lab {

// The laboratory lists use a taller screen (42 or 54 rows); leaving them puts back the screen
// they were opened from, its height included (one list is opened from another as an F1 list).
class ScreenRows {
public:
    ScreenRows(console::Console& con, int rows)
        : m_con(con), m_rows(con.rows()),
          m_saved(con.snapshot(0, 0, con.rows() - 1, con.cols() - 1)) {
        con.setRows(rows);
    }
    ~ScreenRows() {
        m_con.setRows(m_rows);
        m_con.restore(m_saved);
    }
    ScreenRows(const ScreenRows&) = delete;
    ScreenRows& operator=(const ScreenRows&) = delete;

private:
    console::Console& m_con;
    int m_rows;
    console::Snapshot m_saved;
};

} // namespace lab
