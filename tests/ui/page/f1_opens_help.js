// F1 in the main page opens the Help window; pressing it again while it is open leaves one.
const fail = (message) => { throw new Error(message); };
const helpWindows = async () => (await ui.windows()).filter((w) => w.label === 'helpwin').length;

if (await helpWindows() !== 0) fail('Help open before F1');
await ui.key('F1', 'main');
await ui.waitFor(async () => (await helpWindows()) === 1);
await ui.key('F1', 'main');
// The key is handled before ui.key answers; a round trip to the open window's page confirms it is
// the one that stayed.
await ui.waitFor(() => ui.eval('helpwin', 'return document.readyState === "complete";'));
const count = await helpWindows();
if (count !== 1) fail(count + ' Help windows after the second F1');
return 'one Help window';
