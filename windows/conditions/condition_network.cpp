#include "windows/conditions/condition_network.h"

#include <atomic>

namespace {

std::atomic<KRVCConditionNetwork*> g_network{nullptr};
// Raised by the network thread, read and cleared by the dialog's timer.
std::atomic<bool> g_received{false};

}  // namespace

void setConditionNetwork(KRVCConditionNetwork* network) { g_network = network; }
KRVCConditionNetwork* conditionNetwork() { return g_network.load(); }

void notifyConditionsReceived() { g_received = true; }
void clearConditionsReceived() { g_received = false; }
bool conditionsReceived() { return g_received.load(); }
