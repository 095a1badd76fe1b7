/*
 * Each path appends a ServerContract constant to the stored directory as it stands, with no
 * separator added, so any slash between them must come from one of the two.
 */
#include "runner/ServerProgram.h"

#include "runner/ServerContract.h"

#include <utility>

ServerProgram::ServerProgram(QString directory) : m_directory(std::move(directory)) {}

QString ServerProgram::node() const
{
    return m_directory + QLatin1StringView(ServerContract::node);
}

QString ServerProgram::manageScript() const
{
    return m_directory + QLatin1StringView(ServerContract::manageScript);
}

QString ServerProgram::serverScript() const
{
    return m_directory + QLatin1StringView(ServerContract::serverScript);
}
