// The balance tables as editable grids in a browser: a page and its script, served when table
// uploads are on. The page reads the tables from the export route, and publishes one through
// the upload route with the admin key typed into it; the upload runs the table through the
// converter the menu applies it with, and a refusal (naming its row) is shown on the page with
// that row marked. The page holds no secret and shows every value as text, never as markup.
#include "backend/api/balance_tables.h"
#include "backend/api/http_helpers.h"
#include "backend/api/multiplayer.h"

namespace chess::backend {

namespace {

constexpr const char* kPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width">
<title>Balance tables</title>
<style>
body { font-family: sans-serif; margin: 1em; }
#tables button { margin: 0 0.3em 0.3em 0; }
#tables button.open { font-weight: bold; }
table { border-collapse: collapse; margin: 0.5em 0; }
td { border: 1px solid #bbb; padding: 0; }
td.row { padding: 0 0.4em; color: #666; text-align: right; }
tr.refused td { background: #f6c6c6; }
input.cell { border: 0; padding: 0.2em; width: 9em; }
#status { font-weight: bold; }
</style></head>
<body>
<h1>Balance tables</h1>
<p><label>Admin key <input id="key" type="password" autocomplete="off"></label></p>
<div id="tables"></div>
<table id="grid"></table>
<p><button id="publish" disabled>Publish</button> <span id="status"></span></p>
<script src="/admin/balance.js"></script>
</body></html>
)";

// No quoting in a table: a cell is what lies between two commas, a row what lies between two
// line feeds, so a cell may hold neither.
constexpr const char* kScript = R"(const sheets = %SHEETS%;
let current = null;
let rows = [];

function status(text) { document.getElementById('status').textContent = text; }

function showGrid(refusedRow) {
  const grid = document.getElementById('grid');
  grid.replaceChildren();
  rows.forEach((cells, r) => {
    const tr = document.createElement('tr');
    tr.id = 'row-' + r;
    if (r === refusedRow) tr.className = 'refused';
    const number = document.createElement('td');
    number.className = 'row';
    number.textContent = String(r);
    tr.appendChild(number);
    cells.forEach((value, c) => {
      const td = document.createElement('td');
      const input = document.createElement('input');
      input.className = 'cell';
      input.id = 'cell-' + r + '-' + c;
      input.value = value;
      input.addEventListener('input', () => { rows[r][c] = input.value; });
      td.appendChild(input);
      tr.appendChild(td);
    });
    grid.appendChild(tr);
  });
}

async function open(sheet) {
  status('');
  document.getElementById('publish').disabled = true;
  const answer = await fetch('/spreadsheets/d/' + sheet + '/export?format=csv',
                             {cache: 'no-store'});
  if (!answer.ok) { status('Cannot read ' + sheet + ' (' + answer.status + ')'); return; }
  const text = await answer.text();
  current = sheet;
  rows = text.split('\n').map(line => line.split(','));
  for (const button of document.querySelectorAll('#tables button'))
    button.className = button.dataset.sheet === sheet ? 'open' : '';
  showGrid(-1);
  document.getElementById('publish').disabled = false;
  status('Opened ' + sheet);
}

async function publish() {
  if (rows.some(cells => cells.some(value => /[,\n\r]/.test(value)))) {
    status('Refused: a cell holds a comma or a line break');
    return;
  }
  const body = rows.map(cells => cells.join(',')).join('\n');
  status('Publishing ' + current + '...');
  const answer = await fetch('/v1/admin/balance/' + current, {
    method: 'PUT',
    headers: {'X-Admin-Key': document.getElementById('key').value,
              'Content-Type': 'text/csv'},
    body: body,
  });
  const reply = await answer.json().catch(() => ({}));
  if (answer.ok) {
    showGrid(-1);
    status('Published ' + current + ' (' + reply.bytes + ' bytes)');
    return;
  }
  const message = reply.message || ('status ' + answer.status);
  const row = /^row (\d+):/.exec(message);
  showGrid(row ? Number(row[1]) : -1);
  status('Refused: ' + message);
}

for (const sheet of sheets) {
  const button = document.createElement('button');
  button.id = 'table-' + sheet;
  button.dataset.sheet = sheet;
  button.textContent = sheet;
  button.addEventListener('click', () => open(sheet));
  document.getElementById('tables').appendChild(button);
}
document.getElementById('publish').addEventListener('click', publish);
)";

// The page and its script only ever load what this backend serves.
void SetPageHeaders(httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; script-src 'self'; style-src 'unsafe-inline'; "
                   "connect-src 'self'");
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("Referrer-Policy", "no-referrer");
}

bool UploadsOn(Multiplayer& mp, httplib::Response& res) {
    if (!mp.ctx.settings.adminKey.empty() && !mp.ctx.settings.balanceDir.empty())
        return true;
    SendError(res, {403, "UploadsOff", "Table uploads are off on this backend."});
    return false;
}

void ServePage(Multiplayer& mp, const httplib::Request&, httplib::Response& res) {
    if (!UploadsOn(mp, res))
        return;
    SetPageHeaders(res);
    res.set_content(kPage, "text/html; charset=utf-8");
}

void ServeScript(Multiplayer& mp, const httplib::Request&, httplib::Response& res) {
    if (!UploadsOn(mp, res))
        return;
    // The sheet ids are fixed names of letters and "_": safe inside the script as they are.
    std::string sheets = "[";
    for (const std::string& id : BalanceSheetIds())
        sheets += (sheets.size() > 1 ? ",'" : "'") + id + "'";
    sheets += "]";
    std::string script = kScript;
    script.replace(script.find("%SHEETS%"), 8, sheets);
    SetPageHeaders(res);
    res.set_content(script, "text/javascript; charset=utf-8");
}

}  // namespace

void AddBalancePageRoutes(httplib::Server& server, Multiplayer& mp) {
    server.Get("/admin/balance", Bind(mp, ServePage));
    server.Get("/admin/balance.js", Bind(mp, ServeScript));
}

}  // namespace chess::backend
