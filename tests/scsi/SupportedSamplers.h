#pragma once

// The INQUIRY names that the search takes for a supported sampler, as the tests of the port pass them.
inline const char* const kProducts[] = {"Sampler A3000", "Sampler A4000", "Sampler A5000"};
inline const char* const kVendors[] = {"YAMAHA", "YAMAHA", "YAMAHA"};
