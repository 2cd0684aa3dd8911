// devserver: the development game server's transports on 127.0.0.1.
//   devserver [--tcp-port N] [--udp-port N] [--conv N] [--mtu N] [--fast]
//             [--drop P] [--dup P] [--reorder P] [--delay MIN:MAX] [--seed N]
//             [--silent] [--close]
// Echoes TCP bytes and reliable-UDP data messages until interrupted.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "tools/devserver/kcp_listener.h"
#include "tools/devserver/tcp_listener.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  DevServer::KcpListenerOptions kcp;
  int tcp_port = 0, udp_port = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "missing value after %s\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--tcp-port") tcp_port = std::atoi(next());
    else if (a == "--udp-port") udp_port = std::atoi(next());
    else if (a == "--conv") kcp.conv = static_cast<std::uint32_t>(std::strtoul(next(), nullptr, 10));
    else if (a == "--mtu") kcp.mtu = std::atoi(next());
    else if (a == "--fast") kcp.fast = true;
    else if (a == "--drop") kcp.faults.drop = std::atof(next());
    else if (a == "--dup") kcp.faults.duplicate = std::atof(next());
    else if (a == "--reorder") kcp.faults.reorder = std::atof(next());
    else if (a == "--seed") kcp.faults.seed = std::strtoull(next(), nullptr, 10);
    else if (a == "--silent") kcp.faults.silent = true;
    else if (a == "--close") kcp.faults.close = true;
    else if (a == "--delay") {
      unsigned lo = 0, hi = 0;
      if (std::sscanf(next(), "%u:%u", &lo, &hi) != 2) {
        std::fprintf(stderr, "--delay wants MIN:MAX\n");
        return 2;
      }
      kcp.faults.min_delay_ms = lo;
      kcp.faults.max_delay_ms = hi;
    } else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  DevServer::TcpListener tcp(kcp.faults);
  DevServer::KcpListener udp(kcp);
  std::printf("tcp 127.0.0.1:%d\nudp 127.0.0.1:%d\n", tcp.Start(tcp_port), udp.Start(udp_port));
  std::fflush(stdout);
  while (!g_stop) pause();
  return 0;
}
