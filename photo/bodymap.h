// Where the body lies as a small network sees it: for each spot of the photo,
// the chance that it is a resistor's body. Fitted on labelled photos by
// scripts/fit-finder.py and run with OpenCV's dnn module; the finder takes its
// regions as more blobs that may be the body.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace ringcode::photo {

class BodyMap {
public:
    // The network built in, or one from an ONNX file; none when it cannot be read.
    static std::optional<BodyMap> builtin();
    static std::optional<BodyMap> fromFile(const std::string& path);
    static std::optional<BodyMap> fromBytes(const char* bytes, std::size_t size);

    // The chance per pixel of an 8-bit BGR image (CV_32F, the image's size);
    // empty when the network does not answer as fitted.
    cv::Mat chances(const cv::Mat& bgr);

private:
    explicit BodyMap(cv::dnn::Net net) : net_(std::move(net)) {}
    cv::dnn::Net net_;
};

}  // namespace ringcode::photo
