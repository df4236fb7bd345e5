#include "InteropSim.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "SimFixture.h"

namespace interop {

std::unique_ptr<orvosim::SimServer> startSim(orvosim::SimLibrary lib, orvosim::FaultPlan faults,
                                             orvosim::SimOptions options, int range) {
    return simfixture::startSim(range, std::move(lib), std::move(faults), std::move(options));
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
