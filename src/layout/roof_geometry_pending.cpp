/*
 * Defines azimuthFromVector with the VANTERO_PENDING macro as its whole body; a program can link
 * only one definition of it.
 */
#include "layout/roof_geometry.hpp"

#include "document/pending.hpp"

namespace vantero {

double azimuthFromVector(double, double) { VANTERO_PENDING("azimuthFromVector"); }

}  // namespace vantero
