/*
 * Loads ONNX networks from built-in bytes or a file, and asks them for answers. Any failure to
 * load gives no network rather than an exception. answerOf runs one input and checks that the
 * answer is float with the fitted shape, throwing BrokenNetwork otherwise. answerOnSquare lays a
 * photo into a grey square before asking.
 */
#include "photo/network.h"

#include "photo/decode.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace ringcode::photo {

std::optional<cv::dnn::Net> onnxNetwork(const char* bytes, std::size_t size) {
    if (size == 0) return std::nullopt;
    try {
        cv::dnn::Net net = cv::dnn::readNetFromONNX(bytes, size);
        if (net.empty()) return std::nullopt;
        return net;
    } catch (const cv::Exception&) {
        // Bytes OpenCV cannot parse make no network, the same as an empty result.
        return std::nullopt;
    }
}

std::optional<cv::dnn::Net> onnxNetworkFile(const std::string& path) {
    const FileBytes file = readFile(path);
    // A refused file gives none, just as bytes that make no network do.
    if (file.refused) return std::nullopt;
    return onnxNetwork(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
}

namespace {

std::string shapeText(const cv::Mat& m) {
    if (m.empty()) return "nothing";
    std::string text;
    for (int i = 0; i < m.dims; ++i) text += (i > 0 ? "\u00D7" : "") + std::to_string(m.size[i]);
    return text;
}

std::string shapeText(std::initializer_list<int> shape) {
    std::string text;
    // A negative size prints as "any", matching answerOf's rule that -1 takes any size.
    for (const int n : shape) text += (text.empty() ? "" : "\u00D7") + (n < 0 ? std::string("any") : std::to_string(n));
    return text;
}

}  // namespace

cv::Mat answerOf(cv::dnn::Net& net, const cv::Mat& blob, std::string_view network, std::initializer_list<int> shape) {
    cv::Mat answer;
    try {
        net.setInput(blob);
        answer = net.forward();
    } catch (const cv::Exception& e) {
        throw BrokenNetwork(std::string(network) + " failed: " + e.what());
    }
    // The rank is checked first, so the loop below reads only sizes the answer has.
    bool fits = !answer.empty() && answer.type() == CV_32F && answer.dims == static_cast<int>(shape.size());
    for (std::size_t i = 0; fits && i < shape.size(); ++i) {
        const int want = shape.begin()[i];
        fits = want < 0 || answer.size[static_cast<int>(i)] == want;
    }
    if (!fits)
        throw BrokenNetwork(std::string(network) + " answers " + shapeText(answer) + ", not " + shapeText(shape) +
                            " as it was fitted");
    return answer;
}

SquareAnswer answerOnSquare(cv::dnn::Net& net, const cv::Mat& bgr, int side, std::string_view network,
                            std::initializer_list<int> shape) {
    SquareAnswer out;
    // For example, an 800×600 photo with side 320 gets scale 0.4 and is laid at 320×240.
    out.scale = static_cast<double>(side) / std::max(bgr.cols, bgr.rows);
    // Clamped so rounding never gives zero pixels or more than the square holds.
    out.laid = {std::clamp(static_cast<int>(std::lround(bgr.cols * out.scale)), 1, side),
                std::clamp(static_cast<int>(std::lround(bgr.rows * out.scale)), 1, side)};
    // Grey 128 becomes (128 - 127.5) / 255, about 0.002 in the blob, so the padding is nearly
    // zero.
    cv::Mat canvas(side, side, CV_8UC3, cv::Scalar::all(128));
    // The resize writes straight into the top-left of the canvas, so answer coordinates divided by
    // scale are photo pixels.
    cv::resize(bgr, canvas(cv::Rect(cv::Point(0, 0), out.laid)), out.laid, 0, 0, cv::INTER_AREA);
    out.answer = answerOf(net, cv::dnn::blobFromImage(canvas, 1 / 255.0, cv::Size(), cv::Scalar::all(127.5), false, false),
                          network, shape);
    return out;
}

}  // namespace ringcode::photo
