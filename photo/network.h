// The small networks the reader carries (the ring segmenter, the part
// finder), read from the bytes built into the program or from a file that
// replaces them. Whatever the bytes, none is given when they do not make a
// network: never an exception.
#pragma once

#include <opencv2/dnn.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace ringcode::photo {

std::optional<cv::dnn::Net> onnxNetwork(const char* bytes, std::size_t size);
std::optional<cv::dnn::Net> onnxNetworkFile(const std::string& path);

}  // namespace ringcode::photo
