#pragma once
// The manifest compiled into the launcher. The arrays and the totals are
// generated from the distribution listing when the launcher is built.
#include "launcher/payload/distributive.h"

extern const DistributiveEntry kDistributiveTop[];
extern const uint32_t kDistributiveTopCount;
