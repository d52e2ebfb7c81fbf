#pragma once

// The market overview page (module 2) comes from its own library.
#include <SarvikMarket/SarvikMarket.h>
