// The backend's two pages in a real headless browser: the password-reset form a recovery mail
// links to, and the balance tables' grids (an edit the converter refuses is shown with its row
// marked and not published; a good one is published).
//   node pages_in_browser.js BACKEND_URL RESET_TOKEN ADMIN_KEY
// Exit status 0 when both pages behave, 1 when one does not, 77 when chromium cannot start.
'use strict';
const path = require('path');
const { Browser } = require(path.join(__dirname, '../../../testing/browser.js'));

const [url, token, adminKey] = process.argv.slice(2);

async function resetPassword(page) {
  await page.goto(url + '/reset?token=' + token);
  await page.type('input[name=password]', 'newpass1');
  await page.type('input[name=confirm]', 'newpass1');
  await page.click('button[type=submit]');
  await page.waitFor("document.body.innerText.includes('Your password is set')",
                     'the answer of the reset form');
}

const status = "document.getElementById('status').textContent";

async function editBalance(page) {
  await page.goto(url + '/admin/balance');
  await page.type('#key', adminKey);
  await page.click('#table-pieces');
  await page.waitFor(status + " === 'Opened pieces'", 'the pieces table');
  // Row 1 is the Pawn: Piece, Number, Value, Rareness. A text for its value is refused.
  await page.waitFor("document.getElementById('cell-1-0').value === 'Pawn'", 'the Pawn row');
  await page.type('#cell-1-2', 'ten');
  await page.click('#publish');
  await page.waitFor(status + ".startsWith('Refused: row 1:')", 'the refusal naming row 1');
  await page.waitFor("document.getElementById('row-1').className === 'refused'",
                     'row 1 marked');
  await page.type('#cell-1-2', '12');
  await page.click('#publish');
  await page.waitFor(status + ".startsWith('Published pieces')", 'the published table');
  await page.waitFor("document.querySelectorAll('tr.refused').length === 0", 'no row marked');
}

(async () => {
  const browser = await Browser.start();
  if (!browser) {
    console.log('SKIP: chromium cannot start (install it with scripts/install-deps)');
    process.exit(77);
  }
  let failed = false;
  try {
    const page = await browser.newPage();
    await resetPassword(page);
    await editBalance(page);
  } catch (error) {
    console.error('FAIL: ' + error.message);
    failed = true;
  }
  await browser.close();
  process.exit(failed ? 1 : 0);
})();
