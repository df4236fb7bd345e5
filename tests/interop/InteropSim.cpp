#include "InteropSim.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace interop {

std::unique_ptr<orvosim::SimServer> startSim(orvosim::SimLibrary lib, orvosim::FaultPlan faults,
                                             orvosim::SimOptions options, const std::string& subnet) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    size_t start = std::hash<std::string>()(std::string(info->test_suite_name()) + "." + info->name()) % 254;
    std::string error;
    for (size_t i = 0; i < 254; ++i) {
        options.address = subnet + std::to_string((start + i) % 254 + 1);
        auto server = std::make_unique<orvosim::SimServer>(options, lib, faults);
        if (server->start(&error)) return server;
    }
    ADD_FAILURE() << "no free loopback address: " << error;
    return nullptr;
}

uint32_t hostOrder(const std::string& dotted) {
    in_addr a{};
    EXPECT_EQ(1, inet_pton(AF_INET, dotted.c_str(), &a)) << dotted;
    return ntohl(a.s_addr);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "interop-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    EXPECT_NE(nullptr, made);
    dir_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

}  // namespace interop
