#pragma once
// Every game-server message class.

#include "net/protocol/ping_pong.h"
#include "net/protocol/publish.h"
#include "net/protocol/raw_payload_message.h"
#include "net/protocol/request.h"
#include "net/protocol/resend_request.h"
#include "net/protocol/resend_response.h"
#include "net/protocol/room_msg.h"
#include "net/protocol/t_message.h"
