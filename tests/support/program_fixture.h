#pragma once
// A fresh program over temporary drives for each test: headless (message
// boxes go to standard error) and kept running when the program ends, so the
// test can look at what it left. Tests that build screens also link the Qt
// application environment (qt_application.cpp).
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/temp_drives.h"
#include "ui/program.h"

namespace vtest {

class ProgramFixture : public ::testing::Test {
protected:
    ProgramFixture() : program_(std::make_unique<ui::Program>(ui::ProgramOptions{drives_.map(), false, true})) {}
    // The program goes first: it closes its files and databases on the drives.
    ~ProgramFixture() override { program_.reset(); }

    ui::Program& p() { return *program_; }
    ui::SharedValues& shared() { return program_->shared(); }

    TempDrives drives_;
    std::unique_ptr<ui::Program> program_;
};

}  // namespace vtest
