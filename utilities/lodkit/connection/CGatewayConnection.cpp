#include "CGatewayConnection.h"

void CGatewayConnection::SetRequiredVersion(std::int8_t a, std::int8_t b, std::int8_t c, std::int8_t d) {
    auto part = [](std::int8_t v) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(v)); };
    requiredVersion_ = (((part(a) << 8 | part(b)) << 8 | part(c)) << 8) | part(d);
}
