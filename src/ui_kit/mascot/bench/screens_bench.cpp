// What one redraw of the mascot's screens costs at 112 pixels, beside a plain QPainter probe that fills
// as many paths of the same kind into a picture of the same size.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include "ui_kit/mascot/screens_state.h"
#include "ui_kit/mascot/state_screens.h"

namespace {

using namespace ui_kit::mascot;

ScreensInput input_of(MascotState state) {
    return {.colors = {QColor("#ffd700"), QColor("#16140e"), QColor("#090806"), QColor("#f6f4ed")},
            .variant = 0,
            .channels = state_screens()[state.index()].second,
            .bust = *bust_geometry()[0]};
}

// Every frame a different brightness, so the cache never answers.
void screens_redraw(benchmark::State& state) {
    ScreensState screens;
    ScreensInput input = input_of(static_cast<MascotState::Value>(state.range(0)));
    float step = 0;
    for (auto _ : state) {
        input.channels.brilho = 0.5F + (step = step > 0.4F ? 0 : step + 0.01F);
        benchmark::DoNotOptimize(screens.image_for(input, QRectF(0, 0, 112, 112), 1));
    }
}
BENCHMARK(screens_redraw)
    ->Arg(MascotState::Neutral)
    ->Arg(MascotState::Reconnecting)
    ->Unit(benchmark::kMicrosecond);

void painter_probe(benchmark::State& state) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (int i = 0; i < 8; ++i) path.addEllipse(QPointF(30 + i * 6, 50), 10, 14);
    for (auto _ : state) {
        QImage image(112, 112, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int layer = 0; layer < 20; ++layer) painter.fillPath(path, QColor(255, 215, 0, 200));
        painter.end();
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(painter_probe)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
