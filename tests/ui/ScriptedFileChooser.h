#pragma once

#include <QList>
#include <QStringList>

#include "ui/pages/transfer/FileIntake.h"

// Answers from queues (an empty queue answers "cancelled") and records the start folders.
class CScriptedFileChooser : public IFileChooser {
  public:
    QStringList ChooseFiles(QWidget*, const QString& startFolder, const QString& filter) override {
        m_startFolders.append(startFolder);
        m_filters.append(filter);
        return m_fileAnswers.isEmpty() ? QStringList() : m_fileAnswers.takeFirst();
    }
    QString ChooseFolder(QWidget*, const QString& startFolder, const QString& caption = QString()) override {
        m_folderCaptions << caption;
        m_startFolders.append(startFolder);
        return m_folderAnswers.isEmpty() ? QString() : m_folderAnswers.takeFirst();
    }

    QString ChooseSaveFile(QWidget*, const QString& start, const QString& filter) override {
        m_startFolders.append(start);
        m_filters.append(filter);
        return m_saveAnswers.isEmpty() ? QString() : m_saveAnswers.takeFirst();
    }

    // An empty queue takes the offered layer, as pressing OK would.
    int ChooseLayer(QWidget*, const QString& instrument, const QStringList& layers, int current) override {
        m_layerQuestions.append(instrument);
        m_layerLists.append(layers);
        m_layerDefaults.append(current);
        return m_layerAnswers.isEmpty() ? current : m_layerAnswers.takeFirst();
    }

    QList<QStringList> m_fileAnswers;
    QStringList m_folderCaptions; // what each folder chooser was for ("" for the plain one)
    QList<int> m_layerAnswers; // index into the layers, -1 for Cancel
    QStringList m_layerQuestions;
    QList<QStringList> m_layerLists;
    QList<int> m_layerDefaults;
    QStringList m_saveAnswers;
    QStringList m_folderAnswers;
    QStringList m_startFolders;
    QStringList m_filters;
};
