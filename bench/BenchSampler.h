#pragma once

#include <memory>
#include <string>

#include "detect/CSamplerSearch.h"
#include "detect/IPreferencesView.h"
#include "detect/IScsiPortHolder.h"
#include "emulator/CEmulatedBus.h"
#include "samples/CSampleList.h"
#include "scsi/CScsiPort.h"
#include "settings/CMemorySettingsStore.h"
#include "transfer/ITransferObserver.h"
#include "transfer/TransferListUpdate.h"

// An emulated bus whose sampler a search has found, as the programs have it before a batch or a receive.
class BenchSampler : public IScsiPortHolder {
  public:
    explicit BenchSampler(const std::string& description) {
        std::string error;
        m_bus = CEmulatedBus::Create(description, error);
        m_search = std::make_unique<CSamplerSearch>(*this, m_store, m_view);
        m_search->m_sleep = nullptr;
        m_search->OnSearch(false);
    }
    // Each call replaces the port, so a pointer from an earlier call dangles; before the first
    // call GetScsiPort returns null.
    CScsiPort* CreateScsiPort() override {
        m_port = std::make_unique<CScsiPort>(m_bus);
        m_port->Rescan(0);
        return m_port.get();
    }
    CScsiPort* GetScsiPort() override { return m_port.get(); }
    CEmulatedBus& Bus() { return *m_bus; }
    CSamplerSearch& Search() { return *m_search; }

  private:
    std::shared_ptr<CEmulatedBus> m_bus;
    std::unique_ptr<CScsiPort> m_port;
    CMemorySettingsStore m_store;
    CNullPreferencesView m_view;
    // Declared last, so it is destroyed before the store and view it was given.
    std::unique_ptr<CSamplerSearch> m_search;
};

// Keeps the list as a page would and shows nothing.
class BenchObserver : public ITransferObserver {
  public:
    explicit BenchObserver(CSampleList& list) : m_list(list) {}
    void OnStateChanged(TransferState) override {}
    void OnProgress(const TransferProgress&) override {}
    void OnMessage(const TransferMessage&) override {}
    void OnNotVerified() override {}
    void OnSampleSent(const SentSample&) override { TakeUpSentEntry(m_list); }
    void OnBatchEnded(const BatchResult&) override { FinishBatchList(m_list); }

  private:
    CSampleList& m_list;
};
