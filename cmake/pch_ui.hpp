#pragma once
#include "pch_core.hpp"
#include <QtWidgets>
