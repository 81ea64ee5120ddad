/*
 * Replaces the file dialogs with prepared answers: each call notes its arguments and takes the
 * next answer from the queue of its own kind, so file, folder and save answers can be queued
 * independently.
 */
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
    QString ChooseFolder(QWidget*, const QString& startFolder) override {
        // No filter is recorded here, so after a folder call the indexes of m_startFolders and
        // m_filters no longer correspond.
        m_startFolders.append(startFolder);
        return m_folderAnswers.isEmpty() ? QString() : m_folderAnswers.takeFirst();
    }

    QString ChooseSaveFile(QWidget*, const QString& start, const QString& filter) override {
        m_startFolders.append(start);
        m_filters.append(filter);
        return m_saveAnswers.isEmpty() ? QString() : m_saveAnswers.takeFirst();
    }

    QList<QStringList> m_fileAnswers;
    QStringList m_saveAnswers;
    QStringList m_folderAnswers;
    QStringList m_startFolders;
    QStringList m_filters;
};
