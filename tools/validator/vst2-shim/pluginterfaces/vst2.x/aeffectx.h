// Everything is declared by aeffect.h (see there); fst keeps both in one header.
#pragma once
#include "aeffect.h"
