// CIE Lab, the colour space every stage compares colours in.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace ringcode::photo {

// CIE Lab (D65, L 0-100) of 8-bit sRGB pixels, as 32-bit floats.
cv::Mat labOf(const cv::Mat& bgr);

// How far apart two colours look, lightness counting a little less than hue:
// shading changes lightness more than paint does.
float labDistance(const cv::Vec3f& a, const cv::Vec3f& b);

// The middle of some measurements (reordering them); 0 for none.
float median(std::vector<float>& v);

}  // namespace ringcode::photo
