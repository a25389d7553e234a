// Building the largest intensity table, 16-bit with d2 (262,141 entries, half
// of them evaluated): once per filter and plane at creation, with the
// correctly rounded exp, sin and cos of the kernels that call them.
#include <string>

#include "bench_rows.h"
#include "frame_timing.h"
#include "weights/weight_tables.h"

namespace lisselmark::bench {

void registerTableRows() {
    constexpr int kPeak = 65535;
    // idev 7 scaled to 16 bits; kernels 0 and 7 with a deviation past the
    // largest difference, so that every entry calls sin or cos.
    const struct {
        int kernel;
        double iDev;
    } rows[] = {{2, 7.0 * kPeak / 255}, {0, 70000.0}, {7, 70000.0}};
    for (const auto& row : rows) {
        const std::string name = "weights/intensity/16bit/d2=1/kernel=" + std::to_string(row.kernel);
        withExtremes(benchmark::RegisterBenchmark(name.c_str(), [row](benchmark::State& state) {
            for (auto _ : state) {
                AlignedTable table = buildDiffTable(row.kernel, kPeak, true, row.iDev);
                benchmark::DoNotOptimize(table.get());
            }
        }))->Unit(benchmark::kMillisecond);
    }
}

}  // namespace lisselmark::bench
