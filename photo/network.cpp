#include "photo/network.h"

#include <fstream>
#include <iterator>
#include <vector>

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
    std::vector<char> bytes;
    try {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) return std::nullopt;
    } catch (const std::ios_base::failure&) {  // a folder, say
        return std::nullopt;
    }
    return onnxNetwork(bytes.data(), bytes.size());
}

}  // namespace ringcode::photo
