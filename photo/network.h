// The small networks the reader carries (the ring segmenter, the part
// finder, the part detector, the ring reader), read from the bytes built into
// the program or from a file that replaces them. Whatever the bytes, none is
// given when they do not make a network: never an exception.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace ringcode::photo {

// A network that throws, or answers in another shape than it was fitted to:
// the reader is broken, whatever the photo, and says so with OpenCV's words.
class BrokenNetwork : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The network's answer to an input blob; BrokenNetwork, naming the network
// ("the part detector"), when it throws or its answer's shape is not `shape`
// (a -1 in it takes any size).
cv::Mat answerOf(cv::dnn::Net& net, const cv::Mat& blob, std::string_view network, std::initializer_list<int> shape);

std::optional<cv::dnn::Net> onnxNetwork(const char* bytes, std::size_t size);
std::optional<cv::dnn::Net> onnxNetworkFile(const std::string& path);

// How every network class is made: from ONNX bytes, or from a file that
// replaces those built in; none when they make no network. A class derives
// from LoadedNetwork<itself> and befriends it.
template <class Network>
class LoadedNetwork {
public:
    static std::optional<Network> fromBytes(const char* bytes, std::size_t size) { return made(onnxNetwork(bytes, size)); }
    static std::optional<Network> fromFile(const std::string& path) { return made(onnxNetworkFile(path)); }

protected:
    explicit LoadedNetwork(cv::dnn::Net net) : net_(std::move(net)) {}
    cv::dnn::Net net_;

private:
    static std::optional<Network> made(std::optional<cv::dnn::Net> net) {
        if (!net) return std::nullopt;
        return Network(std::move(*net));
    }
};

// A photo as the finder and the detector see it: scaled so its longer side
// is `side`, laid at the top left of a side × side square of mid grey,
// (pixel - 127.5) / 255 in BGR, as both were fitted.
struct SquareAnswer {
    cv::Mat answer;     // the network's output
    double scale = 0;   // input pixels per photo pixel
    cv::Size laid;      // the photo's size within the square
};
SquareAnswer answerOnSquare(cv::dnn::Net& net, const cv::Mat& bgr, int side, std::string_view network,
                           std::initializer_list<int> shape);

}  // namespace ringcode::photo
