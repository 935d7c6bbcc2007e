#include "photo/annotate.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace ringcode::photo {

namespace {

constexpr int font = cv::FONT_HERSHEY_SIMPLEX;

// Text on a dark box, so that it reads on any photo; at is its top-left.
void label(cv::Mat& image, const std::string& text, cv::Point at, double scale, int thickness,
           const cv::Scalar& colour) {
    int baseline = 0;
    const cv::Size size = cv::getTextSize(text, font, scale, thickness, &baseline);
    const int pad = std::max(2, size.height / 4);
    at.x = std::clamp(at.x, 0, std::max(0, image.cols - size.width - 2 * pad));
    at.y = std::clamp(at.y, 0, std::max(0, image.rows - size.height - baseline - 2 * pad));
    cv::rectangle(image, at, at + cv::Point(size.width + 2 * pad, size.height + baseline + 2 * pad),
                  cv::Scalar(32, 32, 32), cv::FILLED);
    cv::putText(image, text, at + cv::Point(pad, pad + size.height), font, scale, colour, thickness,
                cv::LINE_AA);
}

cv::Point2f scaled(const Point& p, double s) {
    return {static_cast<float>(p.x * s), static_cast<float>(p.y * s)};
}

cv::Point pixel(cv::Point2f p) { return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))}; }

// How large the marks are drawn on a picture of this size.
struct Pen {
    double scale;  // the picture's to the photo's
    int thickness;
    double fontScale;
};

// Whether each ring's word fits between its neighbours' on the picture: the
// words alternate between two rows, so two rings apart must hold a word.
bool ringsApartForWords(const PartReading& reading, const std::vector<Band>& rings, const Pen& pen) {
    int baseline = 0, widest = 0;
    for (const Band band : rings)
        widest = std::max(widest, cv::getTextSize(std::string(bandName(band)), font, pen.fontScale, pen.thickness, &baseline).width);
    for (std::size_t i = 1; i < reading.ringCentres.size(); ++i) {
        const Point& a = reading.ringCentres[i - 1];
        const Point& b = reading.ringCentres[i];
        if (2 * std::hypot(a.x - b.x, a.y - b.y) * pen.scale < widest + 8) return false;
    }
    return true;
}

// A part's outline, its rings marked and named, and the reading direction;
// where its number, if any, is to be written.
cv::Point drawPart(cv::Mat& out, const PartReading& reading, const Pen& pen) {
    const double s = pen.scale;
    const int thickness = pen.thickness;
    const double fontScale = pen.fontScale;
    const cv::Scalar outline(255, 0, 255), mark(255, 255, 255), dark(0, 0, 0), arrow(0, 255, 255);

    const Body& body = reading.body;
    const bool seen = body.length > 0 && body.width > 0;
    cv::Point2f axis(1, 0), across(0, -1);
    cv::Point numberAt = pixel(scaled(body.centre, s));
    if (seen) {
        const cv::RotatedRect box(scaled(body.centre, s),
                                  cv::Size2f(static_cast<float>(body.length * s), static_cast<float>(body.width * s)),
                                  static_cast<float>(body.angle));
        cv::Point2f corners[4];
        box.points(corners);
        std::vector<cv::Point> polygon;
        for (const cv::Point2f& corner : corners) polygon.push_back(pixel(corner));
        cv::polylines(out, polygon, true, dark, thickness + 2, cv::LINE_AA);
        cv::polylines(out, polygon, true, outline, thickness, cv::LINE_AA);
        numberAt = pixel(box.boundingRect2f().br());
        const double radians = body.angle * CV_PI / 180.0;
        axis = {static_cast<float>(std::cos(radians)), static_cast<float>(std::sin(radians))};
        across = {-axis.y, axis.x};
        if (across.y > 0 || (across.y == 0 && across.x < 0)) across = -across;  // labels above the body
    }

    // Each ring: a mark on it, and its colour word out to one side, every
    // other word further out so that neighbours do not overlap. Rings too
    // close for that keep their marks only: the legend names them.
    const float halfWidth = static_cast<float>(seen ? body.width * s / 2 : 10);
    const int radius = std::max(3, static_cast<int>(halfWidth / 4));
    int baseline = 0;
    const int lineHeight = cv::getTextSize("Ag", font, fontScale, thickness, &baseline).height + baseline + 8;
    const std::vector<Band>& rings = reading.sure() ? reading.best.rings : reading.unsure.rings;
    const bool named = ringsApartForWords(reading, rings, pen);
    for (std::size_t i = 0; i < reading.ringCentres.size(); ++i) {
        const cv::Point2f centre = scaled(reading.ringCentres[i], s);
        cv::circle(out, pixel(centre), radius, dark, thickness + 2, cv::LINE_AA);
        cv::circle(out, pixel(centre), radius, mark, thickness, cv::LINE_AA);
        if (!named || i >= rings.size()) continue;
        const std::string word(bandName(rings[i]));
        const float reach = halfWidth + 10 + static_cast<float>(static_cast<int>(i % 2) * lineHeight);
        const cv::Point2f end = centre + across * reach;
        cv::line(out, pixel(centre + across * halfWidth), pixel(end), mark, thickness, cv::LINE_AA);
        const int textWidth = cv::getTextSize(word, font, fontScale, thickness, &baseline).width;
        label(out, word, pixel(end) - cv::Point(textWidth / 2, lineHeight), fontScale, thickness, mark);
    }

    // The reading direction: first ring to last, along the other side.
    if (reading.ringCentres.size() >= 2) {
        const cv::Point2f offset = -across * (halfWidth + 14);
        const cv::Point2f from = scaled(reading.ringCentres.front(), s) + offset;
        const cv::Point2f to = scaled(reading.ringCentres.back(), s) + offset;
        cv::arrowedLine(out, pixel(from), pixel(to), dark, thickness + 3, cv::LINE_AA, 0, 0.15);
        cv::arrowedLine(out, pixel(from), pixel(to), arrow, thickness + 1, cv::LINE_AA, 0, 0.15);
    }
    return numberAt;
}

cv::Scalar captionColour(const PartReading& reading) {
    return reading.sure() ? cv::Scalar(80, 255, 80) : cv::Scalar(80, 160, 255);
}

}  // namespace

cv::Mat annotated(const cv::Mat& bgr, const std::vector<Marked>& parts, int partsInImage) {
    const int longer = std::max(bgr.cols, bgr.rows);
    const double s = longer > annotatedSide ? double{annotatedSide} / longer : 1.0;
    cv::Mat out;
    if (s < 1.0) {
        const cv::Size size(std::max(1, static_cast<int>(std::lround(bgr.cols * s))),
                            std::max(1, static_cast<int>(std::lround(bgr.rows * s))));
        cv::resize(bgr, out, size, 0, 0, cv::INTER_AREA);
    } else {
        out = bgr.clone();
    }
    const int side = std::max(out.cols, out.rows);
    const Pen pen{s, std::max(1, side / 600), std::max(0.4, side / 1600.0 * 0.8)};
    const bool numbered = partsInImage > 1;
    std::vector<std::string> captions;
    for (const Marked& part : parts) {
        const cv::Point numberAt = drawPart(out, part.reading, pen);
        if (!numbered || part.reading.part == 0) {
            captions.push_back(part.caption);
            continue;
        }
        const std::string number = std::to_string(part.reading.part);
        label(out, number, numberAt, pen.fontScale * 1.25, pen.thickness + 1, captionColour(part.reading));
        captions.push_back(number + ": " + part.caption);
    }

    // The captions below the photo, one a line, each shrunk until it fits
    // across: drawn over it, many parts' would cover the parts themselves.
    int baseline = 0;
    std::vector<double> scales;
    int bandHeight = 8;
    for (const std::string& caption : captions) {
        double captionScale = pen.fontScale * 1.25;
        while (captionScale > 0.3 &&
               cv::getTextSize(caption, font, captionScale, pen.thickness + 1, &baseline).width + 16 > out.cols)
            captionScale *= 0.9;
        scales.push_back(captionScale);
        const cv::Size size = cv::getTextSize(caption, font, captionScale, pen.thickness + 1, &baseline);
        bandHeight += size.height + baseline + std::max(4, size.height / 2) + 4;
    }
    cv::Mat picture(out.rows + bandHeight, out.cols, CV_8UC3, cv::Scalar(32, 32, 32));
    out.copyTo(picture(cv::Rect(0, 0, out.cols, out.rows)));
    int top = out.rows + 4;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        label(picture, captions[i], {4, top}, scales[i], pen.thickness + 1, captionColour(parts[i].reading));
        const cv::Size size = cv::getTextSize(captions[i], font, scales[i], pen.thickness + 1, &baseline);
        top += size.height + baseline + std::max(4, size.height / 2) + 4;
    }
    return picture;
}

}  // namespace ringcode::photo
