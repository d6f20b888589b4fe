throw new Error('scenario failed on purpose');
