// The upright strip: a blob found turned so that its axis runs along the
// strip's rows, and the colour along that axis.
#pragma once

#include "photo/finder.h"

#include <opencv2/core.hpp>

#include <vector>

namespace ringcode::photo {

struct Strip {
    bool found = false;           // false when the blob is too short to be a body
    cv::RotatedRect body;         // in the photo's pixels, width along the axis
    cv::Vec3f bodyLab;            // the body's own colour (CIE Lab)
    float bodySpread = 0;         // and the spread of its lightness
    int first = 0, last = 0;      // the body's extent in strip columns
    std::vector<cv::Vec3f> axis;  // the colour of each strip column
    std::vector<float> spread;    // the interquartile range of its lightness
    cv::Mat strip;                // the upright body, BGR
    cv::Matx23d toPhoto;          // strip pixels to the photo's
};

Strip upright(const Found& found, const Blob& blob);

}  // namespace ringcode::photo
