// How a multi-word kernel keeps its residues: limbs of 64 bits, limb j of
// coefficient i at i * limbs + j (coefficient-major); or of 52 or 46 bits,
// at j * stride + i (limb-major, so that one vector holds limb j of eight or
// four coefficients). Plain, for the vector kernels' files
// (kernels/multiword/rows.h).
#pragma once

namespace polygcd {

enum class LimbLayout { bits64, bits52, bits46 };

} // namespace polygcd
