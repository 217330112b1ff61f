// A person's seat in a real browser: curling-match seats a person against
// the rule set, headless Chromium opens the printed address and plays every
// one of the person's stones by clicking on the sheet and the call's
// controls, and the record must hold those shots as the page threw them. A
// second tab only watches. A second game is left by closing its page: it
// ends as a loss on time, its record intact; against the search, its calls
// are shown beside its shots. Any console error, page error or request that
// leaves the seat's server fails the test.
//
// Environment: MATCH_EXE, PLAYER_EXE, SEARCH_EXE (default: build/bin/...),
// CHROMIUM (default: `which chromium`), OUT_DIR for the records and a
// screenshot (default build/browser-test).
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const match = process.env.MATCH_EXE || path.join(root, 'build/bin/curling-match');
const player = process.env.PLAYER_EXE || path.join(root, 'build/bin/curling-player');
const outDir = path.resolve(process.env.OUT_DIR || path.join(root, 'build/browser-test'));
const search = process.env.SEARCH_EXE || path.join(path.dirname(player), 'curling-player-search');
const TEE = {x : 2.375, y : 4.88};

function chromiumPath() {
    if (process.env.CHROMIUM) return process.env.CHROMIUM;
    return execFileSync('which', [ 'chromium' ], {encoding : 'utf8'}).trim();
}

// Starts curling-match with a person at A; resolves with the process, the
// seat's address and a promise of its exit.
function startGame(args) {
    const child = spawn(match, args, {stdio : [ 'ignore', 'pipe', 'inherit' ]});
    let out = '';
    const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
    const address = new Promise((resolve, reject) => {
        child.stdout.on('data', (chunk) => {
            out += chunk;
            const m = out.match(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+/);
            if (m) resolve(m[0]);
        });
        child.on('exit', () => reject(new Error('curling-match ended before its address: ' + out)));
    });
    return {child, address, exited, output : () => out};
}

let browser;
let context;
const problems = [];

async function openSeat(address) {
    const page = await context.newPage();
    const origin = new URL(address).origin;
    page.on('console', (msg) => {
        if (msg.type() === 'error') problems.push(`console error: ${msg.text()}`);
    });
    page.on('pageerror', (err) => problems.push(`page error: ${err.message}`));
    page.on('request', (req) => {
        const url = req.url();
        if (!url.startsWith(origin + '/') && !url.startsWith('blob:' + origin + '/'))
            problems.push(`request: ${url}`);
    });
    await page.goto(address);
    await page.waitForFunction(() => window.seat !== undefined && window.seat.state().live);
    await page.selectOption('#speed', '8');
    return page;
}

const state = (page) => page.evaluate(() => window.seat.state());

// Waits until the person is asked for a stone (true) or the game is over.
async function waitForTurn(page) {
    await page.waitForFunction(() => {
        const s = window.seat.state();
        return s.over !== null || (s.asked !== null && !s.busy);
    }, null, {timeout : 60000}).catch(async (e) => {
        throw new Error(e.message + ' in state ' + JSON.stringify(await state(page)));
    });
    return (await state(page)).over === null;
}

// Calls and throws one stone: a click on the sheet at (x, y), the weight
// named, the turn chosen; waits for the aim's path before throwing.
async function throwStone(page, x, y, weight, spin) {
    await page.check(`input[name="spin"][value="${spin}"]`);
    if (weight) await page.check(`input[data-name="${weight}"]`);
    const p = await page.evaluate(([ sx, sy ]) => window.seat.screenPoint(sx, sy), [ x, y ]);
    await page.mouse.click(p.x, p.y);
    const stuck = async (e) => {
        throw new Error(e.message + ' in state ' + JSON.stringify(await state(page)));
    };
    await page.waitForFunction(() => window.seat.state().aimed, null, {timeout : 10000})
        .catch(stuck);
    const thrown = (await page.evaluate(() => window.seat.thrown())).length;
    await page.click('#throw', {timeout : 10000}).catch(stuck);
    await page.waitForFunction((n) => window.seat.thrown().length > n, thrown, {timeout : 10000})
        .catch(stuck);
}

before(async () => {
    fs.mkdirSync(outDir, {recursive : true});
    browser = await chromium.launch({
        executablePath : chromiumPath(),
        // Playwright starts the browser on a fresh, empty profile of its own;
        // the sandbox is left out only where Chromium refuses it, as root.
        chromiumSandbox : process.getuid() !== 0,
        args : [
            '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
            '--disable-background-networking', '--disable-component-update', '--disable-sync'
        ],
    });
    context = await browser.newContext({viewport : {width : 1280, height : 900}});
});

after(async () => {
    if (browser) await browser.close();
});

test('a person plays a whole one-end game by clicking, and the record holds the shots thrown',
     async () => {
         const recordPath = path.join(outDir, 'human-game.jsonl');
         fs.rmSync(recordPath, {force : true});
         const game = startGame([
             '--ends', '1', '--seed', '3', '--record', recordPath, '--human-time', '60', 'human',
             player
         ]);
         const address = await game.address;
         const page = await openSeat(address);
         assert.equal((await state(page)).controls, true, 'the first page holds the seat');

         // A second tab only watches: the referee refuses its throws.
         const watcher = await openSeat(address);
         assert.equal((await state(watcher)).controls, false);
         assert.equal(await watcher.isDisabled('#throw'), true);
         const token = new URL(address).searchParams.get('token');
         const res = await fetch(new URL('api/shot?token=' + token, address), {
             method : 'POST',
             body : JSON.stringify({
                 page : await watcher.evaluate(() => window.seat.page()),
                 side : 'A',
                 end : 0,
                 shot : 0,
                 x : 0,
                 y : -2.1,
                 spin : 0
             })
         });
         const refused = {status : res.status, body : await res.json()};
         assert.equal(refused.status, 403);
         assert.match(refused.body.error, /only watches/);
         await watcher.close();
         await page.bringToFront();

         // Eight stones: draws around the house, a guard, and a hit on a
         // stone that lies there.
         const calls = [
             [ TEE.x, TEE.y, 'draw', 0 ],
             [ TEE.x - 0.5, TEE.y + 0.4, 'draw', 1 ],
             [ TEE.x, 8.0, 'guard', 0 ],
             null, // a firm take-out of the stone nearest the tee
             [ TEE.x + 0.6, TEE.y - 0.3, 'draw', 1 ],
             [ TEE.x - 0.3, TEE.y + 1.0, 'draw', 0 ],
             [ TEE.x + 0.9, 7.5, 'guard', 1 ],
             [ TEE.x, TEE.y + 0.2, 'draw', 0 ],
         ];
         let n = 0;
         while (await waitForTurn(page)) {
             let call = calls[n % calls.length];
             if (call === null) {
                 const stones = (await page.evaluate(() => window.seat.stones()))
                                    .filter(([ x, y ]) => !(x === 0 && y === 0) && y < 10);
                 stones.sort((a, b) => Math.hypot(a[0] - TEE.x, a[1] - TEE.y) -
                                       Math.hypot(b[0] - TEE.x, b[1] - TEE.y));
                 call = stones.length ? [ stones[0][0], stones[0][1], 'firm', 1 ]
                                      : [ TEE.x, TEE.y, 'draw', 1 ];
             }
             await throwStone(page, call[0], call[1], call[2], call[3]);
             ++n;
         }
         assert.equal(n, 8, 'the person threw every stone of their side');
         await page.screenshot({path : path.join(outDir, 'human-seat.png')});
         assert.equal(await game.exited, 0);

         const record = JSON.parse(fs.readFileSync(recordPath, 'utf8').trim());
         assert.equal(record.ended_by, 'score');
         assert.equal(record.players.A, 'human');
         const thrown = await page.evaluate(() => window.seat.thrown());
         const delivered = record.ends[0].shots.filter((s) => s.side === 'A');
         assert.deepEqual(delivered.map((s) => [ 0, s.shot, s.vector.x, s.vector.y, s.vector.spin ]),
                          thrown.map((t) => [ t.end, t.shot, t.x, t.y, t.spin ]));
         const speed = (t) => Math.hypot(t.x, t.y);
         assert.ok(speed(thrown[3]) > speed(thrown[0]) + 0.1, 'the hit was thrown harder than a draw');

         // The game's replay page, handed to the page whole at the end.
         const replay = await context.newPage();
         await replay.goto(await page.getAttribute('#replay-link', 'href'));
         await replay.waitForFunction(() => window.replay !== undefined);
         assert.equal(await replay.evaluate(() => window.replay.shotCount()), 16);
         await replay.close();
         await page.close();
     });

test('a page closed mid-game loses on time, and the record is intact', async () => {
    const recordPath = path.join(outDir, 'human-closed.jsonl');
    fs.rmSync(recordPath, {force : true});
    const game = startGame([
        '--ends', '2', '--seed', '4', '--record', recordPath, '--human-time', '8', 'human', player
    ]);
    const page = await openSeat(await game.address);
    assert.ok(await waitForTurn(page));
    await throwStone(page, TEE.x, TEE.y, 'draw', 0);
    assert.ok(await waitForTurn(page));
    await page.close();
    assert.equal(await game.exited, 0, 'a game lost on a fault still has a result');
    const record = JSON.parse(fs.readFileSync(recordPath, 'utf8').trim());
    assert.equal(record.result, 'B');
    assert.equal(record.ended_by, 'fault');
    assert.equal(record.faults.length, 1);
    assert.equal(record.faults[0].side, 'A');
    assert.equal(record.faults[0].kind, 'shot_time_limit');
    assert.match(record.faults[0].detail, /page was closed/);
    assert.equal(record.ends[0].shots.length, 2, 'the shots before it stand');
});

test('a program that says its calls has them shown beside its shot and its aim marked',
     async () => {
         const recordPath = path.join(outDir, 'human-info.jsonl');
         fs.rmSync(recordPath, {force : true});
         const game = startGame([
             '--ends', '1', '--seed', '6', '--record', recordPath, '--human-time', '15', 'human',
             `${search} --nodes 3000`
         ]);
         const page = await openSeat(await game.address);
         assert.ok(await waitForTurn(page));
         await throwStone(page, TEE.x, TEE.y, 'draw', 0);
         // The search's reply is shown before the person's next stone.
         assert.ok(await waitForTurn(page));
         const details = await page.innerText('#details');
         const marked = await page.evaluate(() => window.seat.call());
         await page.close();
         assert.equal(await game.exited, 0);
         const record = JSON.parse(fs.readFileSync(recordPath, 'utf8').trim());
         const reply = record.ends[0].shots[1];
         assert.equal(reply.side, 'B');
         assert.ok(reply.info, 'the search said its call');
         assert.match(details, new RegExp(`Its call\\s+${reply.info.kind}`));
         assert.match(details, /Its win estimate\s+\d+\.\d%/);
         assert.deepEqual(marked, reply.info.target ?? null);
         assert.equal(record.ends[0].shots[0].info, undefined, 'a person says no call');
     });

test('a game from a start position shows its stones and score, and the person throws on',
     async () => {
         const recordPath = path.join(outDir, 'human-position.jsonl');
         const positionsPath = path.join(outDir, 'human-position-start.jsonl');
         fs.rmSync(recordPath, {force : true});
         const stones = Array.from({length : 16}, () => [ 0, 0 ]);
         stones[0] = [ TEE.x, TEE.y ];
         stones[1] = [ 2.0, 5.5 ];
         stones[3] = [ 2.8, 6.2 ];
         const position = {name : 'A to throw, two down', end : 9, score : {A : 3, B : 5},
                           hammer : 'B', shot : 4, stones};
         fs.writeFileSync(positionsPath, JSON.stringify(position) + '\n');
         const game = startGame([
             '--positions', positionsPath, '--positions-play', 'end', '--games', '1', '--seed', '2',
             '--record', recordPath, '--human-time', '15', 'human', player
         ]);
         const page = await openSeat(await game.address);
         assert.ok(await waitForTurn(page));
         assert.deepEqual((await state(page)).asked, {end : 9, shot : 4});
         assert.deepEqual(await page.evaluate(() => window.seat.stones()), stones);
         const total = (side) => page.textContent(`#scoreboard td.total[data-side="${side}"]`);
         assert.equal(await total('A'), '3');
         assert.equal(await total('B'), '5');
         await throwStone(page, TEE.x - 0.4, TEE.y + 0.3, 'draw', 1);
         assert.ok(await waitForTurn(page));
         await page.close();
         assert.equal(await game.exited, 0);
         const record = JSON.parse(fs.readFileSync(recordPath, 'utf8').trim());
         assert.equal(record.start.shot, 4);
         const first = record.ends[0].shots[0];
         assert.deepEqual([ record.ends[0].end, first.shot, first.side ], [ 9, 4, 'A' ]);
     });

test('no console error, page error or request left the seat', () => {
    assert.deepEqual(problems, []);
});
