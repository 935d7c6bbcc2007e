#include "photo/network.h"

#include "photo/decode.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace ringcode::photo {

std::optional<cv::dnn::Net> onnxNetwork(const char* bytes, std::size_t size) {
    if (size == 0) return std::nullopt;
    try {
        cv::dnn::Net net = cv::dnn::readNetFromONNX(bytes, size);
        if (net.empty()) return std::nullopt;
        return net;
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
}

std::optional<cv::dnn::Net> onnxNetworkFile(const std::string& path) {
    const FileBytes file = readFile(path);
    if (!file.reason.empty()) return std::nullopt;
    return onnxNetwork(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
}

SquareAnswer answerOnSquare(cv::dnn::Net& net, const cv::Mat& bgr, int side) {
    SquareAnswer out;
    out.scale = static_cast<double>(side) / std::max(bgr.cols, bgr.rows);
    out.laid = {std::clamp(static_cast<int>(std::lround(bgr.cols * out.scale)), 1, side),
                std::clamp(static_cast<int>(std::lround(bgr.rows * out.scale)), 1, side)};
    cv::Mat canvas(side, side, CV_8UC3, cv::Scalar::all(128));
    cv::resize(bgr, canvas(cv::Rect(cv::Point(0, 0), out.laid)), out.laid, 0, 0, cv::INTER_AREA);
    try {
        net.setInput(cv::dnn::blobFromImage(canvas, 1 / 255.0, cv::Size(), cv::Scalar::all(127.5), false, false));
        out.answer = net.forward();
    } catch (const cv::Exception&) {
        out.answer.release();
    }
    return out;
}

}  // namespace ringcode::photo
