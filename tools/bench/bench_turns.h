#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

// Times an operation beside its floor (the same work done the plain way) so that both meet the
// same machine and are timed alike: in rounds, each a block of calls of the operation and a block
// of the floor, in one tight loop each (the order changing from round to round), or with a step
// before every call that is not timed, each call timed then on its own. It prints nothing and
// knows nothing of what it times; the benchmarks of the store use it, on Linux and under Wine.
namespace bench {

struct Figures {
    double median = 0; // microseconds per call
    double low = 0;    // the fastest and the slowest round
    double high = 0;
};

struct Comparison {
    Figures operation;
    Figures floor;
    double ratio = 0;     // of the medians
    double ratio_low = 0; // the lowest and the highest ratio of one round's two blocks
    double ratio_high = 0;
};

struct Settings {
    int rounds = 7;
    std::chrono::milliseconds block{40};
};

inline Figures figures_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

namespace detail {

using Clock = std::chrono::steady_clock;

struct NoPreparation {
    void operator()() const {}
};

// Seconds for `calls` calls; with a preparation, only the calls themselves are counted.
template <class Call, class Prepare> double timed(Call& call, Prepare& prepare, long calls) {
    constexpr bool prepared = !std::is_same_v<Prepare, NoPreparation>;
    if constexpr (!prepared) {
        const auto start = Clock::now();
        for (long i = 0; i < calls; ++i)
            call();
        return std::chrono::duration<double>(Clock::now() - start).count();
    } else {
        double seconds = 0;
        for (long i = 0; i < calls; ++i) {
            prepare();
            const auto start = Clock::now();
            call();
            seconds += std::chrono::duration<double>(Clock::now() - start).count();
        }
        return seconds;
    }
}

// How many calls fill a block: doubled from one until they do.
template <class Call, class Prepare> long calls_per_block(Call& call, Prepare& prepare, double block) {
    long calls = 1;
    while (timed(call, prepare, calls) < block && calls < (1L << 26))
        calls *= 2;
    return calls;
}

} // namespace detail

template <class Operation, class Floor, class Prepare = detail::NoPreparation>
Comparison in_turns(Operation&& operation, Floor&& floor, const Settings& settings, Prepare prepare = {}) {
    const double block = std::chrono::duration<double>(settings.block).count();
    const long operation_calls = detail::calls_per_block(operation, prepare, block);
    const long floor_calls = detail::calls_per_block(floor, prepare, block);
    std::vector<double> operation_us, floor_us, ratios;
    for (int round = 0; round < settings.rounds; ++round) {
        double operation_time = 0, floor_time = 0;
        if (round % 2 == 0) {
            operation_time = detail::timed(operation, prepare, operation_calls);
            floor_time = detail::timed(floor, prepare, floor_calls);
        } else {
            floor_time = detail::timed(floor, prepare, floor_calls);
            operation_time = detail::timed(operation, prepare, operation_calls);
        }
        operation_us.push_back(operation_time * 1e6 / static_cast<double>(operation_calls));
        floor_us.push_back(floor_time * 1e6 / static_cast<double>(floor_calls));
        ratios.push_back(operation_us.back() / floor_us.back());
    }
    Comparison comparison{figures_of(operation_us), figures_of(floor_us), 0, 0, 0};
    comparison.ratio = comparison.operation.median / comparison.floor.median;
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    comparison.ratio_low = *low;
    comparison.ratio_high = *high;
    return comparison;
}

// "12.3 (11.9-13.0)": a median with its range, in microseconds, or milliseconds from 1000 on.
inline std::string format_figures(const Figures& figures) {
    const bool milliseconds = figures.median >= 1000;
    const double scale = milliseconds ? 1e-3 : 1;
    char text[96];
    std::snprintf(text, sizeof text, "%.4g (%.4g-%.4g) %s", figures.median * scale, figures.low * scale,
                  figures.high * scale, milliseconds ? "ms" : "us");
    return text;
}

inline std::string format_ratio(const Comparison& comparison) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2fx (%.2f-%.2f)", comparison.ratio, comparison.ratio_low,
                  comparison.ratio_high);
    return text;
}

// Keeps the compiler from dropping a result it sees unused.
template <class T> inline void keep(const T& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}

} // namespace bench
