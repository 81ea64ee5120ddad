#pragma once

class CScsiPort;

// Holds the application's one CScsiPort (the Qt application object, the CLI session, a test bus).
class IScsiPortHolder {
  public:
    virtual ~IScsiPortHolder() = default;
    // Replaces the port by a new one that has scanned the buses; returns it (nullptr when none could be
    // made).
    virtual CScsiPort* CreateScsiPort() = 0;
    // The current port, or nullptr before the first search.
    virtual CScsiPort* GetScsiPort() = 0;
};
