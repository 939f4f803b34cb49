// A headless chromium driven over its DevTools protocol, for tests of the pages a backend
// serves. The protocol runs on a pipe (--remote-debugging-pipe: commands on the browser's file
// descriptor 3, answers and events on 4, each message JSON ended by a NUL byte), so no port is
// opened and nothing but this process can drive it.
//
//   const browser = await Browser.start();        // null when chromium cannot start
//   const page = await browser.newPage();
//   await page.goto(url);
//   await page.type('#key', 'KEY'); await page.click('#publish');
//   await page.waitFor("document.body.textContent.includes('Published')");
//   await browser.close();
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

// Every wait is for a condition, polled this often and given up after this long. The bound only
// ends a hang: a loaded machine can take many seconds to start a renderer or answer a form.
const kPollMs = 50;
const kWaitMs = 60000;

class Browser {
  static async start(program = process.env.CHROMIUM || '/usr/bin/chromium') {
    if (!fs.existsSync(program)) return null;
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'chess-browser-'));
    const args = ['--headless=new', '--remote-debugging-pipe', '--user-data-dir=' + profile,
                  '--no-first-run', '--no-default-browser-check', '--disable-gpu',
                  '--disable-extensions', '--disable-background-networking', 'about:blank'];
    // Chromium's sandbox needs user namespaces a root process in a container does not get.
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    const child = spawn(program, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new Browser(child, profile);
    try {
      await browser.send('Browser.getVersion');
    } catch (error) {
      await browser.close();
      return null;
    }
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.log = '';
    this.exited = false;
    let buffer = Buffer.alloc(0);
    child.stdio[4].on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      for (let end = buffer.indexOf(0); end >= 0; end = buffer.indexOf(0)) {
        const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
        buffer = buffer.subarray(end + 1);
        const waiting = this.pending.get(message.id);
        if (!waiting) continue;  // an event: the pages poll instead
        this.pending.delete(message.id);
        if (message.error) waiting.reject(new Error(JSON.stringify(message.error)));
        else waiting.resolve(message.result);
      }
    });
    child.stderr.on('data', (chunk) => { this.log += chunk.toString(); });
    child.on('exit', () => {
      this.exited = true;
      for (const waiting of this.pending.values()) waiting.reject(new Error('chromium ended'));
      this.pending.clear();
    });
    child.stdio[3].on('error', () => {});
  }

  send(method, params = {}, sessionId = undefined) {
    if (this.exited) return Promise.reject(new Error('chromium ended'));
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    return page;
  }

  async close() {
    if (!this.exited) {
      const ended = new Promise((resolve) => this.child.once('exit', resolve));
      this.send('Browser.close').catch(() => {});
      await ended;
    }
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  async evaluate(expression) {
    const answer = await this.send('Runtime.evaluate',
                                   { expression, awaitPromise: true, returnByValue: true });
    if (answer.exceptionDetails) throw new Error(expression + ': ' + answer.exceptionDetails.text);
    return answer.result.value;
  }

  // Polls until the expression is true; fails with `what` (and the page's text) when it never is.
  // While a form's answer replaces the page, the old page's context is gone and the new one not
  // there yet: an evaluation refused then is a poll that saw nothing, not a failure.
  async waitFor(expression, what = expression) {
    const deadline = Date.now() + kWaitMs;
    let refusal = '';
    while (Date.now() < deadline) {
      try {
        if (await this.evaluate('Boolean(' + expression + ')')) return;
        refusal = '';
      } catch (error) {
        if (this.browser.exited) throw error;
        refusal = error.message;
      }
      await new Promise((resolve) => setTimeout(resolve, kPollMs));
    }
    const text = await this.evaluate('document.body ? document.body.innerText : ""')
                     .catch((error) => '(unreadable: ' + error.message + ')');
    throw new Error('never came: ' + what + (refusal ? '\nlast refusal: ' + refusal : '') +
                    '\npage text:\n' + text);
  }

  async goto(url) {
    const { errorText } = await this.send('Page.navigate', { url });
    if (errorText) throw new Error(url + ': ' + errorText);
    await this.waitFor("document.readyState === 'complete' && location.href !== 'about:blank'",
                       'the page at ' + url);
  }

  // The middle of an element, scrolled into the window, in the window's coordinates.
  async centre(selector) {
    await this.waitFor('document.querySelector(' + JSON.stringify(selector) + ')', selector);
    return this.evaluate('(() => { const e = document.querySelector(' + JSON.stringify(selector) +
                         '); e.scrollIntoView({block: "center"}); ' +
                         'const r = e.getBoundingClientRect(); return {x: r.x + r.width / 2, ' +
                         'y: r.y + r.height / 2}; })()');
  }

  // A left click with the mouse, as a person makes it.
  async click(selector) {
    const { x, y } = await this.centre(selector);
    for (const type of ['mousePressed', 'mouseReleased'])
      await this.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
  }

  // Clicks into a field, selects what it holds and types the text over it.
  async type(selector, text) {
    await this.click(selector);
    await this.evaluate('document.querySelector(' + JSON.stringify(selector) + ').select()');
    await this.send('Input.insertText', { text });
  }
}

module.exports = { Browser };
