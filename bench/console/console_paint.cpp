// The console's drawing costs: painting a full 100 by 36 screen, redrawing it after a restore,
// and a typed key going through the keyboard into a field.
#include "common/console/console.h"
#include "common/console/console_painter.h"
#include "common/console/key_script.h"
#include "common/console/keys.h"
#include "common/console/primitives.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

using namespace console;

namespace {

// A busy screen: a header, boxes, a list in several colours and a status line.
void drawBusyScreen(Console& con) {
    PANTALLA(con, QStringLiteral("Refractarios Calmar Ltda."),
             QStringLiteral("ORVAN base de datos"), QStringLiteral("usuario"));
    TITULO(con, QStringLiteral("Informe de Stock"), true);
    BOX(con, 3, 0, 33, 99, attr("w/b"));
    for (int r = 4; r < 33; ++r) {
        const Attr a = r == 10 ? attr("+w/r") : r % 2 ? attr("+bg/b") : attr("w/b");
        con.write(r, 1,
                  QStringLiteral("%1  PRODUCTO REFRACTARIO %2 ÑANDÚ  │ %3 kg │ 1.234,50 ─┼─ ↓")
                      .arg(r * 1000, 9, 10, QLatin1Char('0'))
                      .arg(r)
                      .arg(r * 37, 8)
                      .leftJustified(98),
                  a);
    }
    MSG(con, QStringLiteral("[F2]Anular [F3]Imprimir [F4]Planilla [F5]Ordenar [Esc]Salir"));
}

struct Painting {
    core::ManualClock clock;
    Console con{clock};
    ConsolePainter painter{ConsolePainter::defaultFont(16)};
    QImage image{painter.cellSize().width() * 100, painter.cellSize().height() * 36,
                 QImage::Format_RGB32};
    Painting() { drawBusyScreen(con); }
    void paintAll() {
        QPainter p(&image);
        painter.paint(p, con, 0, 0, con.rows() - 1, con.cols() - 1);
    }
};

void BM_FullScreenPaint(benchmark::State& state) {
    Painting s;
    for (auto _ : state) {
        s.paintAll();
        benchmark::DoNotOptimize(s.image.constBits());
    }
    state.SetLabel("100x36 cells into a QImage");
}
BENCHMARK(BM_FullScreenPaint)->Unit(benchmark::kMicrosecond);

// A dialogue box closes: the screen it covered comes back and is painted whole.
void BM_RestoreAndRedraw(benchmark::State& state) {
    Painting s;
    const ScreenArea saved = s.con.saveScreen();
    for (auto _ : state) {
        s.con.clear(0, 0, 35, 99, attr("+w/r"));
        s.con.restore(saved);
        s.paintAll();
        benchmark::DoNotOptimize(s.image.constBits());
    }
    state.SetLabel("restore of the full screen and a full repaint");
}
BENCHMARK(BM_RestoreAndRedraw)->Unit(benchmark::kMicrosecond);

// A key held down: each key reaches inkey() and redraws a masked field (what the screen does
// per key, without painting).
void BM_KeyToField(benchmark::State& state) {
    core::ManualClock clock;
    Console con(clock);
    drawBusyScreen(con);
    for (auto _ : state) {
        KeyScript script(con);
        script.type(u"abcdefghij{Del}abcdefghij{Enter}");
        benchmark::DoNotOptimize(GETPASS(con, 17, 68, 4, 10));
    }
    state.SetItemsProcessed(state.iterations() * 22);
    state.SetLabel("items are keys");
}
BENCHMARK(BM_KeyToField)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
