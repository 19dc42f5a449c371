#pragma once
#include <stdexcept>
#include <string>

// Marks a function whose own part of the system is not built yet. It always
// throws; nothing may treat it as a result.
#define VANTERO_PENDING(name) throw std::logic_error(std::string("not built yet: ") + (name))
