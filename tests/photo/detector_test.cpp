// The detector's answer read as the network was fitted to give it: a part
// where a cell's chance peaks above the threshold, boxes apart by overlap.
#include "photo/detector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using ringcode::photo::Detection;
using ringcode::photo::mostDetections;
using ringcode::photo::mostLikely;
using ringcode::photo::peaks;

// A 1 × 5 × 16 × 16 answer, everywhere no part.
cv::Mat emptyAnswer() {
    const int shape[] = {1, 5, 16, 16};
    return cv::Mat(4, shape, CV_32F, cv::Scalar(0));
}

void plant(cv::Mat& answer, int row, int col, float chance, double width, double height) {
    auto at = [&](int channel) -> float& { return answer.ptr<float>(0, channel, row)[col]; };
    at(0) = chance;
    at(1) = static_cast<float>(std::log(width));
    at(2) = static_cast<float>(std::log(height));
    at(3) = 0.5F;
    at(4) = 0.25F;
}

TEST(PhotoDetector, PartsWhereTheChancePeaksApartByOverlap) {
    cv::Mat answer = emptyAnswer();
    plant(answer, 3, 3, 0.9F, 48, 48);
    plant(answer, 3, 4, 0.8F, 48, 48);    // beside a likelier cell: no peak
    plant(answer, 5, 5, 0.7F, 48, 48);    // a peak of its own, but the same part by overlap
    plant(answer, 12, 10, 0.5F, 20, 20);  // another part
    plant(answer, 12, 2, 0.2F, 20, 20);   // too unlikely
    const std::vector<Detection> found = peaks(answer);
    ASSERT_EQ(found.size(), 2U);
    // Likeliest first; the centre is the cell's corner and its offset, in
    // input pixels (four a cell).
    EXPECT_FLOAT_EQ(static_cast<float>(found[0].chance), 0.9F);
    EXPECT_NEAR(found[0].box.x + found[0].box.width / 2, (3 + 0.5) * 4, 1e-4);
    EXPECT_NEAR(found[0].box.y + found[0].box.height / 2, (3 + 0.25) * 4, 1e-4);
    EXPECT_NEAR(found[0].box.width, 48, 1e-3);
    EXPECT_NEAR(found[1].box.x + found[1].box.width / 2, (10 + 0.5) * 4, 1e-4);
}

TEST(PhotoDetector, AnswersOfAnotherShapeGiveNoParts) {
    const int shape[] = {1, 4, 16, 16};
    EXPECT_TRUE(peaks(cv::Mat(4, shape, CV_32F, cv::Scalar(1))).empty());
    EXPECT_TRUE(peaks(cv::Mat(16, 16, CV_32F, cv::Scalar(1))).empty());
}

// A photo of more parts than are read keeps the likeliest and says there
// were more; one of exactly as many does not.
TEST(PhotoDetector, TheLikeliestKeptAndMoreSaid) {
    for (const std::size_t n : {mostDetections, mostDetections + 8}) {
        std::vector<Detection> found;
        for (std::size_t i = 0; i < n; ++i)
            found.push_back({cv::Rect2d(static_cast<double>(i) * 50, 0, 40, 10), 1.0 - static_cast<double>(i) / 100});
        const auto kept = mostLikely(found);
        ASSERT_EQ(kept.found.size(), mostDetections);
        EXPECT_EQ(kept.more, n > mostDetections);
        EXPECT_EQ(kept.found.back().chance, found[mostDetections - 1].chance);
    }
}

}  // namespace
