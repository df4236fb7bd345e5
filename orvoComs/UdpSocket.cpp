#include "UdpSocket.h"

namespace orvo {

UdpSocket::~UdpSocket() = default;

}  // namespace orvo
