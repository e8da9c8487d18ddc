// Starts quillo-lsp for Quillo sources; everything else is the server's.
const vscode = require('vscode');
const { LanguageClient, TransportKind } = require('vscode-languageclient/node');

let client;

function activate(context) {
  const command = vscode.workspace.getConfiguration('quillo').get('serverPath') || 'quillo-lsp';
  const serverOptions = { command, transport: TransportKind.stdio };
  const clientOptions = {
    documentSelector: [
      { scheme: 'file', language: 'quillo' },
      { scheme: 'untitled', language: 'quillo' },
    ],
  };
  client = new LanguageClient('quillo', 'Quillo', serverOptions, clientOptions);
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
