/*
 * Runs a small network over an upright body strip to get, for each column, the chance of bare body
 * or of each paint. It then groups the columns into runs of one likeliest paint. The network sees
 * every strip at a fixed 192 by 32, and its columns are mapped back to the strip's own width.
 */
#include "photo/segmenter.h"

#include "photo/network.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ringcode::photo {
namespace {

// The size the network takes every body at (scripts/fit-segmenter.py).
constexpr int inputHeight = 32, inputWidth = 192;

// The network's bytes are built into the program, so builtin needs no file.
const unsigned char builtinNetwork[] = {
#include "photo/model/segmenter.inc"
};

}  // namespace

std::optional<Segmenter> Segmenter::builtin() {
    return fromBytes(reinterpret_cast<const char*>(builtinNetwork), sizeof builtinNetwork);
}

std::vector<ColumnChances> Segmenter::columns(const cv::Mat& strip) {
    std::vector<ColumnChances> out;
    // A strip that is empty or not 8-bit BGR gives no columns.
    if (strip.empty() || strip.type() != CV_8UC3) return out;
    cv::Mat scaled;
    // Area resampling averages the pixels that fold into each network column.
    cv::resize(strip, scaled, cv::Size(inputWidth, inputHeight), 0, 0, cv::INTER_AREA);
    // (pixel - 127.5) / 255: BGR in [-0.5, 0.5], as the network was fitted
    const cv::Mat logits = answerOf(net_, cv::dnn::blobFromImage(scaled, 1 / 255.0, cv::Size(), cv::Scalar::all(127.5), false, false),
                                    "the ring segmenter", {1, static_cast<int>(std::tuple_size_v<ColumnChances>), 1, inputWidth});
    std::vector<ColumnChances> scaledColumns(inputWidth);
    const int classes = logits.size[1];
    const float* data = logits.ptr<float>();
    for (int x = 0; x < inputWidth; ++x) {
        float top = data[x];
        // The logits lie class by class: class c at column x is at c * inputWidth + x.
        for (int c = 1; c < classes; ++c) top = std::max(top, data[c * inputWidth + x]);
        float sum = 0;
        for (int c = 0; c < classes; ++c) {
            // Subtracting the column's top logit keeps exp from overflowing; the softmax it gives
            // is unchanged.
            const float e = std::exp(data[c * inputWidth + x] - top);
            scaledColumns[static_cast<std::size_t>(x)][static_cast<std::size_t>(c)] = e;
            sum += e;
        }
        for (auto& p : scaledColumns[static_cast<std::size_t>(x)]) p /= sum;
    }
    // each strip column takes the network's column its middle falls in
    out.resize(static_cast<std::size_t>(strip.cols));
    for (int x = 0; x < strip.cols; ++x) {
        // For a 384-column strip, column 0 maps to 0.5 * 192 / 384 = 0.25 and takes network column
        // 0; column 383 takes 191.
        const int at = std::clamp(static_cast<int>((x + 0.5) * inputWidth / strip.cols), 0, inputWidth - 1);
        out[static_cast<std::size_t>(x)] = scaledColumns[static_cast<std::size_t>(at)];
    }
    return out;
}

std::vector<SegmentedRing> segmentedRings(const std::vector<ColumnChances>& columns, int first, int last,
                                          int narrowest) {
    std::vector<SegmentedRing> rings;
    first = std::max(first, 0);
    // Clamping lets callers pass a range wider than the columns.
    last = std::min(last, static_cast<int>(columns.size()));
    const auto likeliest = [&](int x) {
        const auto& p = columns[static_cast<std::size_t>(x)];
        return static_cast<int>(std::max_element(p.begin(), p.end()) - p.begin());
    };
    for (int x = first; x < last;) {
        const int kind = likeliest(x), begin = x;
        while (x < last && likeliest(x) == kind) ++x;
        // x has already passed the run, so skipping bare body or a speck still moves on.
        if (kind == 0 || x - begin < narrowest) continue;
        SegmentedRing ring{begin, x, {}, 0};
        double paints = 0;
        for (int z = begin; z < x; ++z) {
            const auto& p = columns[static_cast<std::size_t>(z)];
            // The ring chance is the mean over the run of one minus its bare body chance.
            ring.ring += 1 - p[0];
            for (std::size_t c = 0; c < paintCount; ++c) ring.paint[c] += p[c + 1];
        }
        for (const double p : ring.paint) paints += p;
        // The paint chances are made shares that sum to 1, whatever share the bare body took.
        for (auto& p : ring.paint) p /= paints;
        ring.ring /= x - begin;
        rings.push_back(ring);
    }
    return rings;
}

}  // namespace ringcode::photo
