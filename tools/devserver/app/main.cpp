// devserver: the development game server on 127.0.0.1 (TCP and reliable UDP).
//   devserver [--tcp-port N] [--udp-port N] [--conv N] [--mtu N] [--fast]
//             [--drop P] [--dup P] [--reorder P] [--delay MIN:MAX] [--seed N]
//             [--silent] [--close]
//             [--no-reply] [--late-ms N] [--wrong-index] [--close-on-request]
//             [--bad-length N] [--unknown-type] [--truncated] [--split] [--batch N]
// Answers log-ons, requests and pings until interrupted or told "quit".
// Commands on stdin, one a line, to every connection:
//   push TEXT | pushes COUNT TEXT | room ROOM SENDER TEXT | kick TEXT |
//   publish TOPIC TEXT | close | quit

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tools/devserver/game_server.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

NetEngine::Bytes B(const std::string& s) { return NetEngine::Bytes(s.begin(), s.end()); }

std::string Rest(std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  return rest;
}
}  // namespace

int main(int argc, char** argv) {
  DevServer::GameServerOptions options;
  auto& kcp = options.kcpOptions;
  auto& game = options.faults;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "missing value after %s\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--tcp-port") options.tcpPort = std::atoi(next());
    else if (a == "--udp-port") options.udpPort = std::atoi(next());
    else if (a == "--conv") kcp.conv = static_cast<std::uint32_t>(std::strtoul(next(), nullptr, 10));
    else if (a == "--mtu") kcp.mtu = std::atoi(next());
    else if (a == "--fast") kcp.fast = true;
    else if (a == "--drop") kcp.faults.drop = std::atof(next());
    else if (a == "--dup") kcp.faults.duplicate = std::atof(next());
    else if (a == "--reorder") kcp.faults.reorder = std::atof(next());
    else if (a == "--seed") kcp.faults.seed = std::strtoull(next(), nullptr, 10);
    else if (a == "--silent") kcp.faults.silent = true;
    else if (a == "--close") kcp.faults.close = true;
    else if (a == "--no-reply") game.noReply = true;
    else if (a == "--late-ms") game.lateReplyMs = std::atoi(next());
    else if (a == "--wrong-index") game.wrongIndex = true;
    else if (a == "--close-on-request") game.closeOnRequest = true;
    else if (a == "--bad-length") game.badLength = static_cast<std::int32_t>(std::strtol(next(), nullptr, 10));
    else if (a == "--unknown-type") game.unknownType = true;
    else if (a == "--truncated") game.truncatedBody = true;
    else if (a == "--split") game.splitBytes = true;
    else if (a == "--batch") game.batch = std::atoi(next());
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
  DevServer::GameServer server(options);
  server.Start();
  std::printf("tcp 127.0.0.1:%d\nudp 127.0.0.1:%d\n", server.TcpPort(), server.UdpPort());
  std::fflush(stdout);
  std::string line;
  bool quit = false;
  while (!g_stop && !quit && std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "push") {
      server.PushRequest(std::nullopt, B(Rest(in)));
    } else if (command == "pushes") {
      int count = 0;
      in >> count;
      server.PushRequests(count, B(Rest(in)));
    } else if (command == "room") {
      std::int32_t room = 0, sender = 0;
      in >> room >> sender;
      server.SendRoomMsg(room, sender, B(Rest(in)));
    } else if (command == "kick") {
      server.Kick(B(Rest(in)));
    } else if (command == "publish") {
      std::string topic;
      in >> topic;
      server.PublishToAll(topic, B(Rest(in)));
    } else if (command == "close") {
      server.CloseAll();
    } else if (command == "quit") {
      quit = true;
      continue;
    } else if (!command.empty()) {
      std::fprintf(stderr, "unknown command %s\n", command.c_str());
    }
    std::printf("connections %d\n", server.ConnectionCount());
    std::fflush(stdout);
  }
  while (!g_stop && !quit) pause();  // stdin closed: serve until interrupted
  server.Stop();
  return 0;
}
