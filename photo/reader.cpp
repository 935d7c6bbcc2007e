// Placeholder until the reading method lands: every photo is "cannot tell".
#include "photo/reader.h"

namespace ringcode::photo {

Reading readPhoto(const cv::Mat&, const ReadOptions&) {
    Reading reading;
    reading.reason = "rings unclear";
    return reading;
}

}  // namespace ringcode::photo
