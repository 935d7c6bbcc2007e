// Where the body lies as a small network sees it: for each spot of the photo,
// the chance that it is a resistor's body. Fitted on labelled photos by
// scripts/fit-finder.py and run with OpenCV's dnn module; the finder takes its
// regions as more blobs that may be the body.
#pragma once

#include "photo/network.h"

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace ringcode::photo {

class BodyMap : public LoadedNetwork<BodyMap> {
public:
    // The network built in; none when it cannot be read.
    static std::optional<BodyMap> builtin();

    // The chance per pixel of an 8-bit BGR image (CV_32F, the image's size);
    // empty when the network does not answer as fitted.
    cv::Mat chances(const cv::Mat& bgr);

private:
    friend class LoadedNetwork<BodyMap>;
    using LoadedNetwork::LoadedNetwork;
};

}  // namespace ringcode::photo
