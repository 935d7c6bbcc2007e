/*
 * Draws a synthetic photo of a banded resistor and reports where its body and rings ended up, so
 * tests can check a reader against known positions. `draw` paints the resistor level and centred
 * (leads, a masked body, rings, cylinder shading and optional glare), then rotates it by
 * `scene.angle` and applies the lamp cast, blur and noise. `paint` supplies each ring's colour.
 * The ring centres it returns are computed from the same `places` fractions and the same rotation
 * as the pixels, so the two stay consistent.
 */
#include "tests/photo/drawing.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace ringcode::photo::testing {

// Colours are in OpenCV's blue, green, red order, matching the CV_8UC3 image they are drawn into;
// a value outside the enum gets black.
cv::Scalar paint(Band band) {
    switch (band) {
    case Band::black: return {20, 20, 20};
    case Band::brown: return {20, 50, 110};
    case Band::red: return {30, 30, 200};
    case Band::orange: return {0, 120, 240};
    case Band::yellow: return {0, 220, 240};
    case Band::green: return {40, 150, 40};
    case Band::blue: return {200, 80, 20};
    case Band::violet: return {160, 50, 140};
    case Band::gray: return {128, 128, 128};
    case Band::white: return {245, 245, 245};
    case Band::gold: return {40, 150, 200};
    case Band::silver: return {190, 190, 190};
    case Band::pink: return {180, 150, 250};
    }
    return {};
}

Drawn draw(const Scene& scene) {
    const double length = scene.length;
    // The body is 0.28 of its length: a 100 pixel body is 28 pixels high.
    const double width = length * 0.28;
    const cv::Point2d centre(scene.size.width / 2.0, scene.size.height / 2.0);
    const double left = centre.x - length / 2, top = centre.y - width / 2;

    // Drawn level, first ring on the left, then turned into place.
    cv::Mat level(scene.size, CV_8UC3, scene.background);
    const int leadThickness = std::max(2, static_cast<int>(width / 7));
    // Leads run from 0.35 length before the body to 0.35 after it and are drawn first, so the body
    // covers their middle.
    cv::line(level, cv::Point(static_cast<int>(left - length * 0.35), static_cast<int>(centre.y)),
             cv::Point(static_cast<int>(left + length * 1.35), static_cast<int>(centre.y)), cv::Scalar(165, 165, 170),
             leadThickness, cv::LINE_AA);

    // The body: a rounded bar with bulging end caps.
    cv::Mat shape(scene.size, CV_8U, cv::Scalar(0));
    const int radius = static_cast<int>(width / 2);
    // The bar spans 8% to 92% of the width while the end caps have radius width/2, so the caps
    // bulge above and below it.
    cv::rectangle(shape, cv::Point(static_cast<int>(left + radius), static_cast<int>(top + width * 0.08)),
                  cv::Point(static_cast<int>(left + length - radius), static_cast<int>(top + width * 0.92)),
                  cv::Scalar(255), cv::FILLED);
    for (const double x : {left + radius, left + length - radius})
        cv::ellipse(shape, cv::Point(static_cast<int>(x), static_cast<int>(centre.y)),
                    cv::Size(radius, radius), 0, 0, 360, cv::Scalar(255), cv::FILLED, cv::LINE_AA);

    // Where the rings go along the body: the digits and multiplier evenly
    // spaced from near the first end, a wider gap before the tolerance ring.
    const bool five = scene.rings.size() == 5;
    // Five rings use the five-place layout; any other count uses four places, and rings beyond the
    // places are not drawn. For a 100 pixel body with four rings, centres fall 23, 37, 51 and 79
    // pixels from the left, each 9 wide.
    const std::vector<double> places = five ? std::vector<double>{0.22, 0.34, 0.46, 0.58, 0.80}
                                            : std::vector<double>{0.23, 0.37, 0.51, 0.79};
    const double ringWidth = length * (five ? 0.08 : 0.09);
    cv::Mat painted(scene.size, CV_8UC3, scene.body);
    for (std::size_t i = 0; i < scene.rings.size() && i < places.size(); ++i) {
        const double x = left + length * places[i];
        // Rings are painted the full image height; the body mask at the copy trims them to the
        // body.
        cv::rectangle(painted, cv::Point(static_cast<int>(x - ringWidth / 2), 0),
                      cv::Point(static_cast<int>(x + ringWidth / 2), scene.size.height), paint(scene.rings[i]),
                      cv::FILLED);
    }
    // A cylinder: lit along its middle, darker towards the edges.
    for (int y = 0; y < scene.size.height; ++y) {
        const double across = std::clamp((y - centre.y) / (width / 2), -1.0, 1.0);
        // Shade runs from 1.05 on the centre line to 0.72 at the edges; convertTo saturates
        // anything pushed past 255.
        const double shade = 0.72 + 0.33 * std::cos(across * CV_PI / 2);
        cv::Mat row = painted.row(y);
        row.convertTo(row, -1, shade);
    }
    painted.copyTo(level, shape);
    if (scene.glare) {
        cv::Mat streak(scene.size, CV_8U, cv::Scalar(0));
        cv::line(streak, cv::Point(static_cast<int>(left + radius / 2), static_cast<int>(centre.y - width * 0.18)),
                 cv::Point(static_cast<int>(left + length - radius / 2), static_cast<int>(centre.y - width * 0.18)),
                 cv::Scalar(200), std::max(2, static_cast<int>(width * 0.1)), cv::LINE_AA);
        cv::GaussianBlur(streak, streak, cv::Size(0, 0), width * 0.03 + 0.5);
        cv::bitwise_and(streak, shape, streak);
        cv::Mat white(scene.size, CV_8UC3, cv::Scalar(250, 250, 250));
        for (int y = 0; y < scene.size.height; ++y)
            for (int x = 0; x < scene.size.width; ++x) {
                // The streak's blurred value is the blend weight, at most 200/255, mixing each
                // pixel toward 250.
                const double a = streak.at<unsigned char>(y, x) / 255.0;
                if (a == 0) continue;
                cv::Vec3b& p = level.at<cv::Vec3b>(y, x);
                for (int c = 0; c < 3; ++c) p[c] = cv::saturate_cast<unsigned char>(p[c] * (1 - a) + 250 * a);
            }
    }

    Drawn drawn;
    drawn.centre = centre;
    drawn.length = length;
    drawn.width = width;
    // The matrix gets -angle so the picture turns the same way as the cos/sin ring centres below
    // in y-down coordinates.
    const cv::Mat turn = cv::getRotationMatrix2D(centre, -scene.angle, 1.0);
    cv::warpAffine(level, drawn.bgr, turn, scene.size, cv::INTER_LINEAR, cv::BORDER_CONSTANT, scene.background);
    const double radians = scene.angle * CV_PI / 180;
    for (std::size_t i = 0; i < scene.rings.size() && i < places.size(); ++i) {
        // Offset from the centre along the body: place 0.23 on a 100 pixel body sits 27 pixels
        // before it.
        const double along = length * (places[i] - 0.5);
        drawn.ringCentres.emplace_back(centre.x + along * std::cos(radians), centre.y + along * std::sin(radians));
    }

    // The lamp's colour, a little blur, and a camera's noise.
    if (scene.light != Light::neutral) {
        // Factors apply per channel in BGR order, so warm light cuts blue and lifts red.
        const cv::Scalar cast = scene.light == Light::warm ? cv::Scalar(0.72, 0.93, 1.08) : cv::Scalar(1.1, 1.0, 0.8);
        cv::multiply(drawn.bgr, cast, drawn.bgr);
    }
    if (scene.blur > 0) cv::GaussianBlur(drawn.bgr, drawn.bgr, cv::Size(0, 0), scene.blur);
    cv::Mat noise(scene.size, CV_16SC3);
    // The fixed seed makes the noise, and so every drawing of the same scene, repeatable.
    cv::RNG random(19);
    random.fill(noise, cv::RNG::NORMAL, 0, 3);
    cv::Mat noisy;
    // Adding in 16-bit signed keeps negative noise from clipping before the final saturating
    // conversion back to 8 bits.
    drawn.bgr.convertTo(noisy, CV_16SC3);
    noisy += noise;
    noisy.convertTo(drawn.bgr, CV_8UC3);
    return drawn;
}

}  // namespace ringcode::photo::testing
