#pragma once
#include "pch_ui.hpp"
#include <gtest/gtest.h>
