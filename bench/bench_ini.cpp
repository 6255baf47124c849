// INI files as the editor saves them: 100,000 keys written into one section and read back, and
// one key in each of 10,000 sections. Writes and lookups are meant to take constant time on
// average, so the whole round trip stays well under a second; the figures are printed, never
// judged here.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/ini.h"

namespace {

void WriteAndReadOneSection(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  for (auto _ : state) {
    platform::IniFile ini;
    for (int i = 0; i < keys; ++i) ini.WriteInteger("Eventos", "Key" + std::to_string(i), i);
    long sum = 0;
    for (int i = 0; i < keys; ++i) sum += ini.ReadInteger("eventos", "key" + std::to_string(i), 0);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * keys);
}

void OneKeyInEachSection(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  for (auto _ : state) {
    platform::IniFile ini;
    for (int i = 0; i < sections; ++i) ini.WriteInteger("Enemy" + std::to_string(i), "NHits", i);
    long sum = 0;
    for (int i = 0; i < sections; ++i) sum += ini.ReadInteger("enemy" + std::to_string(i), "nhits", 0);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * sections);
}

}  // namespace

BENCHMARK(WriteAndReadOneSection)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(OneKeyInEachSection)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
