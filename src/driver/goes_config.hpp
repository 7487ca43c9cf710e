#pragma once
// GoesConfig and CFGOES.CFG (placeholder until the GOES configuration lands).

namespace morb {

struct GoesConfig {};

}  // namespace morb
