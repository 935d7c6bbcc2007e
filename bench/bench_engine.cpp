// Per-call cost of the engine's two directions and of reading bands and
// markings, over a realistic spread of inputs.
#include "engine/ringcode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ringcode;

// Every ring combination the colour dialog allows, both kinds, in random order.
std::vector<RingState> allowedRings() {
    // Walks the ring colour table once for each position, keeping only the colours offeredColours
    // allows there for the ring count. A 4-ring state stops at the third colour, with 0 and clBody
    // in the unused places. A 5-ring state adds a fourth colour d from those offered at position
    // 4.
    std::vector<RingState> states;
    for (Kind kind : {Kind::resistor, Kind::capacitor}) {
        for (std::uint8_t ringcount : {std::uint8_t{4}, std::uint8_t{5}}) {
            for (const RingColour& a : ringColours) {
                if (!offeredColours(1, ringcount).contains(a.id)) continue;
                for (const RingColour& b : ringColours) {
                    if (!offeredColours(2, ringcount).contains(b.id)) continue;
                    for (const RingColour& c : ringColours) {
                        if (!offeredColours(3, ringcount).contains(c.id)) continue;
                        if (ringcount == 4) {
                            states.push_back({4, a.code, b.code, c.code, 0, c.value, clBody, kind});
                            continue;
                        }
                        for (const RingColour& d : ringColours)
                            if (offeredColours(4, 5).contains(d.id))
                                states.push_back(
                                    {5, a.code, b.code, c.code, d.code, c.value, d.value, kind});
                    }
                }
            }
        }
    }
    // The fixed seed gives the same order on every run, so timings from different runs see the
    // same inputs.
    std::shuffle(states.begin(), states.end(), std::mt19937(1));
    return states;
}

// One typed request to findRings: the text as entered, its multiplier, whether to round, and 4 or
// 5 rings.
struct Entry {
    std::string text;
    Multiplier multiplier;
    bool round;
    std::uint8_t ringcount;
};

// Entries as people type them: every length of number, mostly plain digits,
// now and then with spaces, a sign, hex, or out of range.
std::vector<Entry> typedEntries() {
    std::mt19937_64 random(2);
    std::vector<Entry> entries;
    for (int i = 0; i < 4096; ++i) {
        const auto multiplier = static_cast<Multiplier>(random() % 3);
        // The longest number tried shrinks with the multiplier: 9 digits for ohm, 6 for kohm and 3
        // for the remaining one.
        const int maxLength = multiplier == Multiplier::ohm    ? 9
                              : multiplier == Multiplier::kohm ? 6
                                                               : 3;
        const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(maxLength));
        // low becomes 10 to the power length-1 and n lies in [low, 10*low), so n has exactly
        // length digits. For length 3, low is 100 and n runs from 100 to 999.
        std::uint64_t low = 1;
        for (int k = 1; k < length; ++k) low *= 10;
        const std::uint64_t n = low + random() % (9 * low);
        std::string text = std::to_string(n);
        // Each of the five cases comes up once in 20 draws, so 15 entries in 20 stay plain digits.
        switch (random() % 20) {
        case 0: text.insert(0, 2, ' '); break;
        case 1: text.insert(0, 1, '+'); break;
        case 2: text.insert(0, 1, '0'); break;
        case 3: text = "$2F"; break;
        case 4: text += " "; break;  // refused
        default: break;
        }
        // Three entries in four ask for rounding.
        const bool round = random() % 4 != 0;
        entries.push_back({text, multiplier, round, static_cast<std::uint8_t>(4 + random() % 2)});
    }
    return entries;
}

void BM_readRings(benchmark::State& state) {
    const std::vector<RingState> rings = allowedRings();
    std::size_t i = 0;
    // The inputs are used in turn and wrap back to the start, so each iteration is one call on the
    // next input. DoNotOptimize keeps the otherwise unused result from being optimised away.
    for (auto _ : state) {
        std::optional<Reading> reading = readRings(rings[i]);
        benchmark::DoNotOptimize(reading);
        if (++i == rings.size()) i = 0;
    }
    // Reports throughput as calls per second beside the time per call.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_readRings);

void BM_findRings(benchmark::State& state) {
    const std::vector<Entry> entries = typedEntries();
    std::size_t i = 0;
    for (auto _ : state) {
        const Entry& e = entries[i];
        std::optional<Finding> finding =
            findRings({e.text, e.multiplier, e.round, e.ringcount, Kind::resistor});
        benchmark::DoNotOptimize(finding);
        if (++i == entries.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_findRings);

void BM_parseEntry(benchmark::State& state) {
    const std::vector<Entry> entries = typedEntries();
    std::size_t i = 0;
    for (auto _ : state) {
        std::optional<std::int32_t> n = parseEntry(entries[i].text);
        benchmark::DoNotOptimize(n);
        if (++i == entries.size()) i = 0;
    }
}
BENCHMARK(BM_parseEntry);

// The bands of every part 4 and 5 bands give, as words.
std::vector<std::vector<std::string_view>> bandWords() {
    std::vector<std::vector<std::string_view>> parts;
    // Each allowed state becomes its colour words: the first two codes, then the third code when
    // there are 5 rings, then the colour whose value is ring4 (5 rings) or ring3 (4 rings), and
    // finally a closing gold. A 4-ring state gives 4 words and a 5-ring state gives 5.
    for (const RingState& r : allowedRings()) {
        std::vector<std::string_view> words;
        for (const Code code : {r.code1, r.code2}) words.push_back(ringColours[code].name);
        if (r.ringcount == 5) words.push_back(ringColours[r.code3].name);
        words.push_back(findRingColour(r.ringcount == 5 ? r.ring4 : r.ring3)->name);
        words.emplace_back("gold");
        parts.push_back(std::move(words));
    }
    return parts;
}

void BM_decodeBands(benchmark::State& state) {
    const std::vector<std::vector<std::string_view>> parts = bandWords();
    std::size_t i = 0;
    for (auto _ : state) {
        Result<Decoded> decoded = decodeBands(parts[i]);
        benchmark::DoNotOptimize(decoded);
        if (++i == parts.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_decodeBands);

void BM_readMarking(benchmark::State& state) {
    // Ten fixed markings in different notations, read in turn as resistors.
    const std::vector<std::string> texts = {"4k7", "472", "01C", "18.7k\u00B11%", "100R", "4702",
                                            "2.2 ohms", "R47", "1M5 25V", "DNP"};
    std::size_t i = 0;
    for (auto _ : state) {
        Result<Marking> marking = readMarking(texts[i], Kind::resistor);
        benchmark::DoNotOptimize(marking);
        if (++i == texts.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_readMarking);

}  // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
