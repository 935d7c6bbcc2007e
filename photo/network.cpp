#include "photo/network.h"

#include "photo/decode.h"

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

}  // namespace ringcode::photo
