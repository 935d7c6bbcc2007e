// Photos of resistors drawn for the tests: a body with known rings, turned,
// lit and spoiled as real photos are, and where each ring was drawn.
#pragma once

#include "engine/bands.h"

#include <opencv2/core.hpp>

#include <vector>

namespace ringcode::photo::testing {

enum class Light { neutral, warm, cold };

struct Scene {
    std::vector<Band> rings;               // first digit first
    double angle = 0;                      // degrees, from the first ring towards the last; y down
    cv::Size size{800, 600};
    double length = 360;                   // the body's, in pixels
    cv::Scalar body{140, 180, 215};        // BGR: tan
    cv::Scalar background{225, 228, 230};  // BGR: white paper
    Light light = Light::neutral;
    double blur = 0;                       // Gaussian sigma in pixels, 0 for sharp
    bool glare = false;                    // a bright streak along the body
};

// Rings painted as real parts have them (BGR).
cv::Scalar paint(Band band);

struct Drawn {
    cv::Mat bgr;
    cv::Point2d centre;                  // the body's
    double length = 0, width = 0;
    std::vector<cv::Point2d> ringCentres;  // first ring first
};

Drawn draw(const Scene& scene);

}  // namespace ringcode::photo::testing
